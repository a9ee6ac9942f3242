/*  Zarvo's own VST 2.4 interface layer: the core plug-in record.

    This header, with aeffectx.h and vstfxstore.h beside it, declares the part of the
    VST 2.4 binary interface that JUCE's plug-in wrappers use to present Zarvo as a VST2
    plug-in and to keep VST2-compatible state in the VST3 plug-in. Only what those
    wrappers touch is declared; every numeric value and field position is the one hosts
    expect on the wire, so the structures must never be reordered or padded differently.

    The wrappers include these headers inside a namespace of their own, so nothing here
    may include a system header. The layout is checked by the VST2 entry-point tests.
*/

#ifndef ZARVO_VST2_AEFFECT_H
#define ZARVO_VST2_AEFFECT_H

//==============================================================================
// Basic types. Hosts and plug-ins exchange 32-bit integers and pointer-sized integers.
typedef short VstInt16;
typedef int VstInt32;

#if defined (__INTPTR_TYPE__)
 typedef __INTPTR_TYPE__ VstIntPtr;
#elif defined (_WIN64)
 typedef long long VstIntPtr;
#else
 typedef long VstIntPtr;
#endif

#if defined (_MSC_VER)
 #define VSTCALLBACK __cdecl
#else
 #define VSTCALLBACK
#endif

/** The interface version a plug-in built against this layer reports (2.4). */
#define kVstVersion 2400

#pragma pack(push, 8)

struct AEffect;

/** The host's callback, given to the plug-in's entry point. */
typedef VstIntPtr (VSTCALLBACK* audioMasterCallback) (AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                      VstIntPtr value, void* ptr, float opt);

typedef VstIntPtr (VSTCALLBACK* AEffectDispatcherProc) (AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                        VstIntPtr value, void* ptr, float opt);
typedef void (VSTCALLBACK* AEffectProcessProc) (AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
typedef void (VSTCALLBACK* AEffectProcessDoubleProc) (AEffect* effect, double** inputs, double** outputs, VstInt32 sampleFrames);
typedef void (VSTCALLBACK* AEffectSetParameterProc) (AEffect* effect, VstInt32 index, float parameter);
typedef float (VSTCALLBACK* AEffectGetParameterProc) (AEffect* effect, VstInt32 index);

/** 'VstP', the value of AEffect::magic. */
enum { kEffectMagic = 0x56737450 };

/** The record a plug-in hands the host from its entry point. */
struct AEffect
{
    VstInt32 magic;                                   // kEffectMagic
    AEffectDispatcherProc dispatcher;                 // host -> plug-in requests (AEffectOpcodes, AEffectXOpcodes)
    AEffectProcessProc process;                       // accumulating processing, no longer used
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;

    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;                                   // VstAEffectFlags

    VstIntPtr resvd1;                                 // reserved for the host, zero
    VstIntPtr resvd2;                                 // reserved for the host, zero

    VstInt32 initialDelay;                            // latency in samples
    VstInt32 realQualities;                           // unused, zero
    VstInt32 offQualities;                            // unused, zero
    float ioRatio;                                    // unused, zero

    void* object;                                     // the plug-in's own object
    void* user;                                       // free for the host

    VstInt32 uniqueID;                                // four-character plug-in identifier
    VstInt32 version;                                 // plug-in version

    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;

    char future[56];                                  // reserved, zero
};

/** Bits of AEffect::flags. */
enum VstAEffectFlags
{
    effFlagsHasEditor          = 1 << 0,
    effFlagsCanReplacing       = 1 << 4,
    effFlagsProgramChunks      = 1 << 5,
    effFlagsIsSynth            = 1 << 8,
    effFlagsNoSoundInStop      = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12
};

/** Host callback opcodes of the base interface. */
enum AudioMasterOpcodes
{
    audioMasterAutomate = 0,                          // index: parameter, opt: new value
    audioMasterVersion  = 1                           // returns the host's interface version
};

/** Plug-in dispatcher opcodes of the base interface. */
enum AEffectOpcodes
{
    effOpen            = 0,
    effClose           = 1,
    effSetProgram      = 2,                           // value: program
    effGetProgram      = 3,
    effSetProgramName  = 4,                           // ptr: text
    effGetProgramName  = 5,                           // ptr: text buffer
    effGetParamLabel   = 6,                           // index: parameter, ptr: text buffer
    effGetParamDisplay = 7,
    effGetParamName    = 8,
    effSetSampleRate   = 10,                          // opt: rate
    effSetBlockSize    = 11,                          // value: maximum block size
    effMainsChanged    = 12,                          // value: 1 resume, 0 suspend
    effEditGetRect     = 13,                          // ptr: ERect** filled in
    effEditOpen        = 14,                          // ptr: parent window
    effEditClose       = 15,
    effEditIdle        = 19,
    effIdentify        = 22,
    effGetChunk        = 23,                          // index: 0 bank, 1 program; ptr: void** filled in
    effSetChunk        = 24                           // index as above; value: size; ptr: data
};

#pragma pack(pop)

#endif
