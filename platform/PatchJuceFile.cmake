# Builds files of JUCE's modules from patched copies. At configure time each file is copied
# into the build tree (line ends made LF), the given patches are applied to it in order with
# `patch`, and the caller compiles the copy in place of the module's own. Debian's JUCE files
# stay untouched. Configuring stops with an error if a patch no longer applies exactly (no
# fuzz), e.g. after a JUCE update.
#
# The caller sets juce_modules (the modules folder) and patched_root (where the copies go).

find_program(ZARVO_PATCH_PROGRAM patch REQUIRED)

# Copies one module file (relative to the modules folder) to the same place under
# patched_root and applies the given patches from this folder to it, in order.
function(zarvo_patch_juce_file relative_path)
  set(original "${juce_modules}/${relative_path}")
  set(patched "${patched_root}/${relative_path}")
  set(patches ${ARGN})
  list(TRANSFORM patches PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")

  # Configure again whenever the original or a patch changes.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}" ${patches})

  file(READ "${original}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  get_filename_component(patched_dir "${patched}" DIRECTORY)
  file(MAKE_DIRECTORY "${patched_dir}")
  file(WRITE "${patched}.new" "${text}")

  foreach(patch_file IN LISTS patches)
    execute_process(
      COMMAND "${ZARVO_PATCH_PROGRAM}" --batch --fuzz=0 --no-backup-if-mismatch --reject-file=-
              --output=${patched}.step "${patched}.new" "${patch_file}"
      RESULT_VARIABLE patch_result
      OUTPUT_VARIABLE patch_output
      ERROR_VARIABLE patch_output)
    if(NOT patch_result EQUAL 0)
      message(FATAL_ERROR "${patch_file} does not apply to ${original}:\n${patch_output}")
    endif()
    file(RENAME "${patched}.step" "${patched}.new")
  endforeach()

  # Rewritten only when it changes, so that configuring again does not rebuild the wrapper.
  file(COPY_FILE "${patched}.new" "${patched}" ONLY_IF_DIFFERENT)
  file(REMOVE "${patched}.new")
endfunction()

# Makes the module target compile `patched` where it listed its own source `original`.
function(zarvo_swap_juce_source target original patched)
  get_target_property(sources ${target} INTERFACE_SOURCES)
  list(FIND sources "${original}" index)
  if(index EQUAL -1)
    message(FATAL_ERROR "JUCE's ${target} target no longer lists ${original}")
  endif()
  list(REMOVE_AT sources ${index})
  list(APPEND sources "${patched}")
  set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()
