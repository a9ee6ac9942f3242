# The state fuzz targets (host chunk, preset, MIDI-map and settings files) need the whole
# plug-in. The deterministic driver runs them over seeded mutations in every test build;
# with ZARVO_LIBFUZZER (a clang build, see tools/fuzz-state.sh) each target also becomes a
# libFuzzer program.
option(ZARVO_LIBFUZZER "Build libFuzzer programs (needs clang and -fsanitize=fuzzer-no-link)" OFF)

add_executable(zarvo_state_fuzz_driver StateFuzzDriver.cpp StateFuzzTargets.cpp)
target_include_directories(zarvo_state_fuzz_driver PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(zarvo_state_fuzz_driver PRIVATE Zarvo)
add_test(NAME state_fuzz COMMAND zarvo_state_fuzz_driver 400)
zarvo_tests_run(zarvo_state_fuzz_driver)

if(ZARVO_LIBFUZZER)
  foreach(target host-chunk:hostChunk preset-file:presetFile midimap-file:midiMapFile settings-file:settingsFile)
    string(REPLACE ":" ";" parts ${target})
    list(GET parts 0 name)
    list(GET parts 1 function)
    add_executable(zarvo_fuzz_${name} StateFuzzEntry.cpp StateFuzzTargets.cpp)
    target_include_directories(zarvo_fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(zarvo_fuzz_${name} PRIVATE ZARVO_STATE_FUZZ_TARGET=${function})
    target_link_libraries(zarvo_fuzz_${name} PRIVATE Zarvo)
    target_link_options(zarvo_fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()
