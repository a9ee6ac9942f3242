#pragma once

#include "engine/EngineBlockDefaults.h"
#include "engine/ModMatrix.h"
#include "support/TableEngine.h"

#include <memory>

namespace zarvo::test
{

/** The synthesizer's parameters and blocks with the engine's block contents, and the
    modulation matrix on them, as the plug-in builds them before its voices. */
class MatrixEngine : public TableEngine
{
public:
    explicit MatrixEngine (JuceProcessorWrapper& host)
        : TableEngine (host, fillEngineBlockDefault), modMatrix (std::make_unique<ModMatrix> (*this))
    {
    }

    ~MatrixEngine() override { modMatrix.reset(); }

    ModMatrix& getModMatrix() noexcept { return *modMatrix; }
    IModulationMatrix* getModulationMatrix() noexcept override { return modMatrix.get(); }
    const ModulationTarget* findModulationTarget (int parameterIndex) const noexcept
    {
        return modMatrix->findSlotByTarget (parameterIndex);
    }

private:
    std::unique_ptr<ModMatrix> modMatrix;
};

using MatrixEngineFixture = HostedEngineFixture<MatrixEngine>;

} // namespace zarvo::test
