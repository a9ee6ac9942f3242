#pragma once

namespace zarvo
{

class BaseParameter;

/** What the engine asks of its open window. The window registers itself with the engine
    while it exists (BaseProcessor::setOpenEditor); message thread only. */
class IEditorLink
{
public:
    virtual ~IEditorLink() = default;

    /** Shows the parameter's name and value in the status bar and restarts its display time. */
    virtual void showParameterInStatusBar (BaseParameter* parameter) = 0;
};

} // namespace zarvo
