/*  Zarvo's own VST 2.4 interface layer: the extended plug-in interface.

    MIDI events, time information, pin and speaker descriptions, editor bounds, and the
    opcodes of the 2.x extensions, as far as JUCE's VST2 wrapper uses them. Values and
    layouts are those hosts expect; see aeffect.h for the rules this layer follows.
*/

#ifndef ZARVO_VST2_AEFFECTX_H
#define ZARVO_VST2_AEFFECTX_H

#include "aeffect.h"

#pragma pack(push, 8)

//==============================================================================
// Events, passed both ways: to the plug-in through effProcessEvents, to the host through
// audioMasterProcessEvents.

/** The common head of every event record. */
struct VstEvent
{
    VstInt32 type;                                    // VstEventTypes
    VstInt32 byteSize;                                // size of the whole record
    VstInt32 deltaFrames;                             // sample offset in the current block
    VstInt32 flags;
    char data[16];
};

enum VstEventTypes
{
    kVstMidiType  = 1,
    kVstSysExType = 6
};

/** A list of events; the array really holds numEvents pointers. */
struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;                               // zero
    VstEvent* events[2];
};

/** A short MIDI message. */
struct VstMidiEvent
{
    VstInt32 type;                                    // kVstMidiType
    VstInt32 byteSize;                                // sizeof (VstMidiEvent)
    VstInt32 deltaFrames;
    VstInt32 flags;                                   // VstMidiEventFlags
    VstInt32 noteLength;                              // in samples, 0 when unknown
    VstInt32 noteOffset;                              // in samples from the note's start
    char midiData[4];                                 // one to three bytes, the rest zero
    char detune;                                      // -64..63 cents
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

enum VstMidiEventFlags
{
    kVstMidiEventIsRealtime = 1 << 0
};

/** A system-exclusive message. */
struct VstMidiSysexEvent
{
    VstInt32 type;                                    // kVstSysExType
    VstInt32 byteSize;                                // sizeof (VstMidiSysexEvent)
    VstInt32 deltaFrames;
    VstInt32 flags;                                   // zero
    VstInt32 dumpBytes;                               // length of sysexDump
    VstIntPtr resvd1;                                 // zero
    char* sysexDump;
    VstIntPtr resvd2;                                 // zero
};

//==============================================================================
// Host time, returned by audioMasterGetTime.

struct VstTimeInfo
{
    double samplePos;                                 // current position in samples
    double sampleRate;
    double nanoSeconds;                               // system time
    double ppqPos;                                    // musical position in quarter notes
    double tempo;                                     // beats per minute
    double barStartPos;                               // quarter-note position of the last bar start
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;                             // in 80ths of a frame
    VstInt32 smpteFrameRate;                          // VstSmpteFrameRate
    VstInt32 samplesToNextClock;
    VstInt32 flags;                                   // VstTimeInfoFlags
};

enum VstTimeInfoFlags
{
    kVstTransportChanged     = 1 << 0,
    kVstTransportPlaying     = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording   = 1 << 3,
    kVstAutomationWriting    = 1 << 6,
    kVstAutomationReading    = 1 << 7,
    kVstNanosValid           = 1 << 8,
    kVstPpqPosValid          = 1 << 9,
    kVstTempoValid           = 1 << 10,
    kVstBarsValid            = 1 << 11,
    kVstCyclePosValid        = 1 << 12,
    kVstTimeSigValid         = 1 << 13,
    kVstSmpteValid           = 1 << 14,
    kVstClockValid           = 1 << 15
};

enum VstSmpteFrameRate
{
    kVstSmpte24fps    = 0,
    kVstSmpte25fps    = 1,
    kVstSmpte2997fps  = 2,
    kVstSmpte30fps    = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps   = 5,
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
    kVstSmpte239fps   = 10,
    kVstSmpte249fps   = 11,
    kVstSmpte599fps   = 12,
    kVstSmpte60fps    = 13
};

//==============================================================================
// Editor bounds, returned through effEditGetRect.

struct ERect
{
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

//==============================================================================
// Input and output pins, and speaker arrangements.

enum VstPinConstants
{
    kVstMaxNameLen       = 64,
    kVstMaxLabelLen      = 64,
    kVstMaxShortLabelLen = 8
};

struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    VstInt32 flags;                                   // VstPinPropertiesFlags
    VstInt32 arrangementType;                         // VstSpeakerArrangementType
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

enum VstPinPropertiesFlags
{
    kVstPinIsActive   = 1 << 0,
    kVstPinIsStereo   = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};

struct VstSpeakerProperties
{
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[kVstMaxNameLen];
    VstInt32 type;                                    // VstSpeakerType
    char future[28];
};

/** A speaker arrangement. Records for more than eight channels are allocated longer. */
struct VstSpeakerArrangement
{
    VstInt32 type;                                    // VstSpeakerArrangementType
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

enum VstSpeakerType
{
    kSpeakerM    = 0,
    kSpeakerL    = 1,
    kSpeakerR    = 2,
    kSpeakerC    = 3,
    kSpeakerLfe  = 4,
    kSpeakerLs   = 5,
    kSpeakerRs   = 6,
    kSpeakerLc   = 7,
    kSpeakerRc   = 8,
    kSpeakerS    = 9,
    kSpeakerSl   = 10,
    kSpeakerSr   = 11,
    kSpeakerTm   = 12,
    kSpeakerTfl  = 13,
    kSpeakerTfc  = 14,
    kSpeakerTfr  = 15,
    kSpeakerTrl  = 16,
    kSpeakerTrc  = 17,
    kSpeakerTrr  = 18,
    kSpeakerLfe2 = 19
};

enum VstSpeakerArrangementType
{
    kSpeakerArrUserDefined    = -2,
    kSpeakerArrEmpty          = -1,
    kSpeakerArrMono           = 0,
    kSpeakerArrStereo         = 1,
    kSpeakerArrStereoSurround = 2,
    kSpeakerArrStereoCenter   = 3,
    kSpeakerArrStereoSide     = 4,
    kSpeakerArrStereoCLfe     = 5,
    kSpeakerArr30Cine         = 6,
    kSpeakerArr30Music        = 7,
    kSpeakerArr31Cine         = 8,
    kSpeakerArr31Music        = 9,
    kSpeakerArr40Cine         = 10,
    kSpeakerArr40Music        = 11,
    kSpeakerArr41Cine         = 12,
    kSpeakerArr41Music        = 13,
    kSpeakerArr50             = 14,
    kSpeakerArr51             = 15,
    kSpeakerArr60Cine         = 16,
    kSpeakerArr60Music        = 17,
    kSpeakerArr61Cine         = 18,
    kSpeakerArr61Music        = 19,
    kSpeakerArr70Cine         = 20,
    kSpeakerArr70Music        = 21,
    kSpeakerArr71Cine         = 22,
    kSpeakerArr71Music        = 23,
    kSpeakerArr80Cine         = 24,
    kSpeakerArr80Music        = 25,
    kSpeakerArr81Cine         = 26,
    kSpeakerArr81Music        = 27,
    kSpeakerArr102            = 28
};

//==============================================================================
// Plug-in categories (effGetPlugCategory) and sample precisions (effSetProcessPrecision).

enum VstPlugCategory
{
    kPlugCategUnknown        = 0,
    kPlugCategEffect         = 1,
    kPlugCategSynth          = 2,
    kPlugCategAnalysis       = 3,
    kPlugCategMastering      = 4,
    kPlugCategSpacializer    = 5,
    kPlugCategRoomFx         = 6,
    kPlugSurroundFx          = 7,
    kPlugCategRestoration    = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell          = 10,
    kPlugCategGenerator      = 11
};

enum VstProcessPrecision
{
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64 = 1
};

//==============================================================================
// Opcodes of the 2.x extensions.

/** Host callback opcodes. */
enum AudioMasterOpcodesX
{
    audioMasterWantMidi               = 6,            // value: 1, the plug-in takes MIDI
    audioMasterGetTime                = 7,            // value: wanted VstTimeInfoFlags; returns VstTimeInfo*
    audioMasterProcessEvents          = 8,            // ptr: VstEvents* sent to the host
    audioMasterIOChanged              = 13,
    audioMasterSizeWindow             = 15,           // index: width, value: height
    audioMasterGetCurrentProcessLevel = 23,           // returns 4 while rendering offline
    audioMasterVendorSpecific         = 35,
    audioMasterCanDo                  = 37,           // ptr: capability text
    audioMasterUpdateDisplay          = 42,
    audioMasterBeginEdit              = 43,           // index: parameter
    audioMasterEndEdit                = 44            // index: parameter
};

/** Plug-in dispatcher opcodes. */
enum AEffectXOpcodes
{
    effProcessEvents            = 25,                 // ptr: VstEvents*
    effCanBeAutomated           = 26,                 // index: parameter
    effString2Parameter         = 27,                 // index: parameter, ptr: text
    effGetProgramNameIndexed    = 29,                 // index: program, ptr: text buffer
    effGetInputProperties       = 33,                 // index: pin, ptr: VstPinProperties*
    effGetOutputProperties      = 34,
    effGetPlugCategory          = 35,
    effSetSpeakerArrangement    = 42,                 // value: input VstSpeakerArrangement*, ptr: output
    effSetBypass                = 44,                 // value: 1 bypassed
    effGetEffectName            = 45,                 // ptr: text buffer
    effGetVendorString          = 47,                 // ptr: text buffer
    effGetProductString         = 48,                 // ptr: text buffer
    effGetVendorVersion         = 49,
    effVendorSpecific           = 50,
    effCanDo                    = 51,                 // ptr: capability text; returns 1 yes, -1 no, 0 unknown
    effGetTailSize              = 52,
    effKeysRequired             = 57,
    effGetVstVersion            = 58,
    effGetCurrentMidiProgram    = 63,
    effGetSpeakerArrangement    = 69,                 // value: VstSpeakerArrangement** input, ptr: output
    effSetTotalSampleToProcess  = 73,
    effSetProcessPrecision      = 77,                 // value: VstProcessPrecision
    effGetNumMidiInputChannels  = 78,
    effGetNumMidiOutputChannels = 79
};

#pragma pack(pop)

#endif
