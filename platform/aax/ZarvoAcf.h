/*  The plain-C interface of Zarvo.aaxdll.

    This is our own small stand-in for the entry points an AAX host looks for: it is not the
    AAX SDK and Zarvo.aaxdll is not a Pro Tools plug-in. A host (or a test) loads the library,
    then calls

        ACFStartup                      once per user of the library (counted)
        ACFRegisterPlugin               describes the plug-in (one temporary instance)
        ACFRegisterComponent            lists the classes the library provides
        ACFGetClassFactory              the function table of one class
        factory->createInstance ...     one processor per create, destroyed on release
        ACFShutdown                     once per ACFStartup
        ACFCanUnloadNow                 whether the library may be unloaded

    Every call returns a ZarvoAcfResult: 0 success, positive a success with a remark,
    negative an error that changed nothing.

    Threads: process, getNumParameters, getParameter and setParameter are real-time safe and
    trust the instance handle they are given. Every other call may block and checks the handle
    against the live instances, so a released or unknown handle is reported, never used. */

#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined (__GNUC__)
 #define ZARVO_ACF_API __attribute__ ((visibility ("default")))
#else
 #define ZARVO_ACF_API
#endif

#define ZARVO_ACF_INTERFACE_VERSION 1u
#define ZARVO_ACF_MAX_STEMS 4

typedef int32_t ZarvoAcfResult;

enum
{
    kZarvoAcfOk = 0,
    kZarvoAcfMidiOutputTruncated = 1, /* processed, but not every MIDI message fitted */

    kZarvoAcfNotStarted = -1,         /* no ACFStartup in effect */
    kZarvoAcfBadArgument = -2,        /* null pointer, wrong struct size, index or value out of range, unknown handle */
    kZarvoAcfUnknownClass = -3,
    kZarvoAcfNoMoreComponents = -4,
    kZarvoAcfBufferTooSmall = -5,     /* the needed size is reported, nothing was written */
    kZarvoAcfNotPrepared = -6,        /* process before prepare: the output is silent */
    kZarvoAcfBusy = -7,               /* instances are still alive */
    kZarvoAcfFailed = -8
};

/** One channel layout ("stem") the plug-in can be created with. */
typedef struct ZarvoAcfStem
{
    char name[64];
    int32_t numInputChannels;
    int32_t numOutputChannels;
} ZarvoAcfStem;

/** What ACFRegisterPlugin reports. The caller sets structSize to sizeof (ZarvoAcfPluginDescription). */
typedef struct ZarvoAcfPluginDescription
{
    uint32_t structSize;
    char name[64];
    char manufacturer[64];
    char identifier[128];       /* the class identifier for ACFGetClassFactory */
    char version[32];
    char wrapperType[32];       /* the framework wrapper type the instance was created as */
    uint32_t manufacturerCode;  /* four characters, first one in the highest byte */
    uint32_t productCode;
    uint32_t versionNumber;     /* 0xMMmmpp */
    int32_t numParameters;
    int32_t isSynth;
    int32_t acceptsMidi;
    int32_t producesMidi;
    int32_t hasEditor;
    int32_t numStems;
    ZarvoAcfStem stems[ZARVO_ACF_MAX_STEMS];
} ZarvoAcfPluginDescription;

/** What ACFRegisterComponent reports for one class. The caller sets structSize. */
typedef struct ZarvoAcfComponentInfo
{
    uint32_t structSize;
    char classIdentifier[128];
    char name[64];
} ZarvoAcfComponentInfo;

/** How many processors the library has made since it was loaded. The caller sets structSize. */
typedef struct ZarvoAcfInstanceCounts
{
    uint32_t structSize;
    int64_t describingCreated;    /* temporary instances made to describe the plug-in */
    int64_t describingDestroyed;
    int64_t instancesCreated;     /* instances made through the class factory */
    int64_t instancesDestroyed;
} ZarvoAcfInstanceCounts;

/** One short MIDI message at a sample offset within a block. */
typedef struct ZarvoAcfMidiEvent
{
    int32_t sampleOffset;
    uint8_t size;               /* 1 to 3 */
    uint8_t data[3];
} ZarvoAcfMidiEvent;

typedef struct ZarvoAcfInstance ZarvoAcfInstance;

/** The function table of a class. */
typedef struct ZarvoAcfClassFactory
{
    uint32_t structSize;

    /* A new processor with the layout of stem stemIndex (an index into the description's stems). */
    ZarvoAcfResult (*createInstance) (int32_t stemIndex, ZarvoAcfInstance** instance);
    ZarvoAcfResult (*releaseInstance) (ZarvoAcfInstance* instance);

    /* Must come before process, and again whenever the rate or the largest block changes. */
    ZarvoAcfResult (*prepare) (ZarvoAcfInstance* instance, double sampleRate, int32_t maximumBlockSize);

    /* Renders numSamples (at most the prepared maximum) into the stem's output channels; the
       incoming MIDI is replaced by what the plug-in sends out, at most midiOutCapacity messages. */
    ZarvoAcfResult (*process) (ZarvoAcfInstance* instance,
                               float* const* outputs, int32_t numOutputChannels, int32_t numSamples,
                               const ZarvoAcfMidiEvent* midiIn, int32_t numMidiIn,
                               ZarvoAcfMidiEvent* midiOut, int32_t midiOutCapacity, int32_t* numMidiOut);

    /* Writes the state when it fits in capacity bytes; *size always receives its length. */
    ZarvoAcfResult (*getState) (ZarvoAcfInstance* instance, void* data, int32_t capacity, int32_t* size);
    ZarvoAcfResult (*setState) (ZarvoAcfInstance* instance, const void* data, int32_t size);

    /* Parameters by host index, values normalised to 0..1. */
    int32_t (*getNumParameters) (ZarvoAcfInstance* instance);
    ZarvoAcfResult (*getParameter) (ZarvoAcfInstance* instance, int32_t index, float* value);
    ZarvoAcfResult (*setParameter) (ZarvoAcfInstance* instance, int32_t index, float value);
    ZarvoAcfResult (*getParameterName) (ZarvoAcfInstance* instance, int32_t index, char* text, int32_t capacity);

    /* The framework wrapper type the processor was created as ("AAX"). */
    ZarvoAcfResult (*getWrapperType) (ZarvoAcfInstance* instance, char* text, int32_t capacity);
} ZarvoAcfClassFactory;

/* The exported entry points, and their pointer types for a host that looks them up by name. */
ZARVO_ACF_API ZarvoAcfResult ACFStartup (void);
ZARVO_ACF_API ZarvoAcfResult ACFShutdown (void);
ZARVO_ACF_API ZarvoAcfResult ACFCanUnloadNow (void);
ZARVO_ACF_API ZarvoAcfResult ACFGetSDKVersion (uint64_t* version);
ZARVO_ACF_API ZarvoAcfResult ACFRegisterPlugin (ZarvoAcfPluginDescription* description);
ZARVO_ACF_API ZarvoAcfResult ACFRegisterComponent (int32_t index, ZarvoAcfComponentInfo* info);
ZARVO_ACF_API ZarvoAcfResult ACFGetClassFactory (const char* classIdentifier, const ZarvoAcfClassFactory** factory);
ZARVO_ACF_API ZarvoAcfResult ZarvoAcfGetInstanceCounts (ZarvoAcfInstanceCounts* counts);

typedef ZarvoAcfResult (*ZarvoAcfStartupProc) (void);
typedef ZarvoAcfResult (*ZarvoAcfShutdownProc) (void);
typedef ZarvoAcfResult (*ZarvoAcfCanUnloadNowProc) (void);
typedef ZarvoAcfResult (*ZarvoAcfGetSDKVersionProc) (uint64_t*);
typedef ZarvoAcfResult (*ZarvoAcfRegisterPluginProc) (ZarvoAcfPluginDescription*);
typedef ZarvoAcfResult (*ZarvoAcfRegisterComponentProc) (int32_t, ZarvoAcfComponentInfo*);
typedef ZarvoAcfResult (*ZarvoAcfGetClassFactoryProc) (const char*, const ZarvoAcfClassFactory**);
typedef ZarvoAcfResult (*ZarvoAcfGetInstanceCountsProc) (ZarvoAcfInstanceCounts*);

#ifdef __cplusplus
}
#endif
