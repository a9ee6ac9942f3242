#pragma once

// Where the tests find their fixtures and the built programs and plug-ins they start or load.
// These are absolute paths of one checkout and build, so they are compiled into a single
// generated source (tests/CMakeLists.txt) rather than into every test source's compile line:
// the other sources then compile alike in any clone, and the compiler cache serves them.
// Every test program includes this header first.

namespace zarvo::testpaths
{
extern const char fixtures[];
extern const char renderTool[];
extern const char selfReport[];
extern const char vst3Bundle[];
extern const char vst3Library[];
extern const char vst2Library[];
extern const char aaxLibrary[];
} // namespace zarvo::testpaths

#define ZARVO_TEST_FIXTURES ::zarvo::testpaths::fixtures
#define ZARVO_TEST_RENDER_PATH ::zarvo::testpaths::renderTool
#define ZARVO_TEST_SELF_REPORT_PATH ::zarvo::testpaths::selfReport
#define ZARVO_TEST_VST3_PATH ::zarvo::testpaths::vst3Bundle
#define ZARVO_VST3_PLUGIN_PATH ::zarvo::testpaths::vst3Library
#define ZARVO_VST2_PLUGIN_PATH ::zarvo::testpaths::vst2Library
#define ZARVO_AAX_PATH ::zarvo::testpaths::aaxLibrary
