# juce_add_binary_data regenerates only when its file *list* changes; make every
# listed file a dependency so an edited resource is embedded again.
function(hv_add_binary_data target)
    cmake_parse_arguments(ARG "" "HEADER_NAME;NAMESPACE" "SOURCES" ${ARGN})
    juce_add_binary_data(${target} HEADER_NAME ${ARG_HEADER_NAME} NAMESPACE ${ARG_NAMESPACE}
                         SOURCES ${ARG_SOURCES})
    set(abs_sources)
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(APPEND abs_sources "${source}")
    endforeach()
    add_custom_command(
        OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp"
        APPEND DEPENDS ${abs_sources})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # Only data: the optimiser has nothing to do there but costs time.
    target_compile_options(${target} PRIVATE -O0)
endfunction()

# Sources of a folder: its own .cpp and .h files, not those of subfolders (a
# subfolder may belong to another layer).
function(hv_collect_sources out)
    set(result)
    foreach(dir IN LISTS ARGN)
        file(GLOB found CONFIGURE_DEPENDS
             "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
        list(APPEND result ${found})
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# Tests mirror the source folders below tests/.
function(hv_collect_test_sources out)
    set(result)
    foreach(dir IN LISTS ARGN)
        file(GLOB found CONFIGURE_DEPENDS
             "${CMAKE_CURRENT_SOURCE_DIR}/tests/${dir}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/tests/${dir}/*.h")
        list(APPEND result ${found})
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# Headless code includes no GUI module.
function(hv_check_headless)
    foreach(src IN LISTS ARGN)
        file(STRINGS "${src}" hits REGEX "#[ \t]*include[ \t]*[<\"](juce_graphics|juce_gui_basics|juce_gui_extra|juce_opengl)/")
        if(hits)
            message(FATAL_ERROR "${src} is headless code but includes a GUI module: ${hits}")
        endif()
    endforeach()
endfunction()

# The headers most of a target's files include, parsed once for all of them.
# Without its timestamps, a clang header that ccache brings back from another
# build still matches the headers it was made from.
function(hv_precompile_headers target)
    if(HV_PCH)
        target_precompile_headers(${target} PRIVATE ${ARGN})
        target_compile_options(${target} PRIVATE "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
    endif()
endfunction()

# A test program's own sources in the sanitizer builds: the code under test
# keeps -O1, while the test bodies, thin callers of it, compile about three
# times faster without the optimiser (the largest share of the CI's build).
function(hv_unoptimised_test_bodies target)
    if(HV_DEBUG_O1)
        target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
    endif()
endfunction()

function(hv_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# A test program under ctest as HV_TEST_SHARDS shards, each one process running
# its part of the tests (Google Test's sharding): far fewer process starts than
# one per test, while a failing shard still names its failed or hung test
# (scripts/test-shard.sh).
function(hv_add_test_shards target label)
    math(EXPR last "${HV_TEST_SHARDS} - 1")
    foreach(index RANGE 0 ${last})
        math(EXPR number "${index} + 1")
        add_test(NAME ${target}.${number}of${HV_TEST_SHARDS}
                 COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/scripts/test-shard.sh" $<TARGET_FILE:${target}>
                         ${index} ${HV_TEST_SHARDS}
                 WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
        set_tests_properties(${target}.${number}of${HV_TEST_SHARDS} PROPERTIES LABELS ${label} TIMEOUT 600)
        if(label STREQUAL "ui")
            # Each window shard on an X server of its own (scripts/test-shard.sh).
            set_tests_properties(${target}.${number}of${HV_TEST_SHARDS} PROPERTIES ENVIRONMENT HV_SHARD_DISPLAY=own)
        endif()
    endforeach()
endfunction()

# The folders from the ground up: a file may include files of its own folder and
# of the folders before it, never of one after it. A folder not listed counts as
# its nearest listed parent.
function(hv_folder_rank out path order)
    set(rank -1)
    set(dir "${path}")
    while(rank EQUAL -1 AND NOT dir STREQUAL "")
        list(FIND order "${dir}" rank)
        if(rank EQUAL -1)
            get_filename_component(dir "${dir}" DIRECTORY)
        endif()
    endwhile()
    set(${out} ${rank} PARENT_SCOPE)
endfunction()

function(hv_check_layers)
    cmake_parse_arguments(ARG "" "" "ORDER;SOURCES" ${ARGN})
    foreach(src IN LISTS ARG_SOURCES)
        file(RELATIVE_PATH rel "${CMAKE_CURRENT_SOURCE_DIR}" "${src}")
        get_filename_component(own_dir "${rel}" DIRECTORY)
        hv_folder_rank(own_rank "${own_dir}" "${ARG_ORDER}")
        if(own_rank EQUAL -1)
            continue()
        endif()
        file(STRINGS "${src}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
            if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${included}")
                continue()
            endif()
            get_filename_component(included_dir "${included}" DIRECTORY)
            hv_folder_rank(included_rank "${included_dir}" "${ARG_ORDER}")
            if(included_rank GREATER own_rank)
                message(FATAL_ERROR "${rel} includes ${included}, a folder above its own: "
                                    "move the shared part down or give the lower folder an interface")
            endif()
        endforeach()
    endforeach()
endfunction()
