/*  Zarvo's own VST 2.4 interface layer: bank and program records.

    The VST3 plug-in keeps its state in the VST2 bank form, so a host can replace the VST2
    plug-in by the VST3 one and keep its sessions: the state begins with a bank record
    whose opaque chunk holds the plug-in's own state. All integers in these records are
    stored big-endian. See aeffect.h for the rules this layer follows.
*/

#ifndef ZARVO_VST2_VSTFXSTORE_H
#define ZARVO_VST2_VSTFXSTORE_H

#include "aeffect.h"

#pragma pack(push, 8)

/** Record tags, as the big-endian reading of four characters. */
enum VstFxMagic
{
    cMagic           = 0x43636e4b,                    // 'CcnK', the chunkMagic of every record
    fMagic           = 0x4678436b,                    // 'FxCk', a program of parameter values
    chunkPresetMagic = 0x46504368,                    // 'FPCh', a program holding an opaque chunk
    bankMagic        = 0x4678426b,                    // 'FxBk', a bank of programs
    chunkBankMagic   = 0x46424368                     // 'FBCh', a bank holding an opaque chunk
};

/** One program. The header is 56 bytes; a chunk's data starts at byte 60. */
struct fxProgram
{
    VstInt32 chunkMagic;                              // cMagic
    VstInt32 byteSize;                                // size of the record after this field
    VstInt32 fxMagic;                                 // fMagic or chunkPresetMagic
    VstInt32 version;
    VstInt32 fxID;                                    // the plug-in's unique id
    VstInt32 fxVersion;                               // the plug-in's version
    VstInt32 numParams;
    char prgName[28];

    union
    {
        float params[1];                              // numParams values (fMagic)
        struct
        {
            VstInt32 size;                            // chunk length in bytes
            char chunk[1];                            // the opaque chunk (chunkPresetMagic)
        } data;
    } content;
};

/** A bank. The header is 156 bytes; a chunk's data starts at byte 160. */
struct fxBank
{
    VstInt32 chunkMagic;                              // cMagic
    VstInt32 byteSize;                                // size of the record after this field
    VstInt32 fxMagic;                                 // bankMagic or chunkBankMagic
    VstInt32 version;                                 // 1, or 2 with currentProgram
    VstInt32 fxID;                                    // the plug-in's unique id
    VstInt32 fxVersion;                               // the plug-in's version
    VstInt32 numPrograms;
    VstInt32 currentProgram;                          // version 2 only
    char future[124];                                 // zero

    union
    {
        fxProgram programs[1];                        // numPrograms programs (bankMagic)
        struct
        {
            VstInt32 size;                            // chunk length in bytes
            char chunk[1];                            // the opaque chunk (chunkBankMagic)
        } data;
    } content;
};

#pragma pack(pop)

#endif
