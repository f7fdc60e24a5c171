# The icon-resource program and the document-type pictures.
#
# The seven motifs are drawn as SVG in icons/artwork. Configuring renders them
# (rsvg-convert, or ImageMagick without it) to the 16, 32 and 48 pixel images
# of each icon group and to the 100 x 100 pictures the icon program embeds; an
# edited drawing makes the next build configure again. Made from them:
# - hv_icon_resources: the embedded pictures and their lookup (headless);
# - HV_icon: the icon program for this system, a console program carrying them;
# - HV_icon.exe: its Windows form with the seven icon groups, cross-built in
#   icons-windows/ when the MinGW-w64 i686 compiler, its windres and icotool
#   are present (not in the headless-only builds);
# - hv_document_icons: the icon images the editor installs as desktop icons,
#   linked into hv_core.
# The icon tests join both test programs.
include(ExternalProject)

# One row per icon group, in group order: the position is the icon index the
# registration writes. extension | motif drawing | embedded picture. The
# embedded names pair "style" with the piano keys and "voi" with the drum set,
# as the program has always named them.
set(HV_ICON_GROUPS
    "arp|grid|Arp"
    "HVTarget|rings|HVTarget"
    "kit|drum|kit"
    "kpt|drum-star|KPT"
    "voi|piano-keys|style"
    "sty|drum-set|voi"
    "vpi|piano-keys-star|VPI")
set(HV_ICON_SIZES 16 32 48)
set(HV_ICON_OUT_DIR "${CMAKE_CURRENT_BINARY_DIR}/icons")
set(HV_ICONS_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

find_program(HV_RSVG_CONVERT rsvg-convert)
find_program(HV_MAGICK_CONVERT convert)
if(NOT HV_RSVG_CONVERT AND NOT HV_MAGICK_CONVERT)
    message(FATAL_ERROR "The icons need rsvg-convert (librsvg2-bin) or ImageMagick: run scripts/setup-deps.sh")
endif()

# True when the output is missing or older than one of the inputs or this script.
function(hv_icon_outdated output result)
    set(outdated FALSE)
    foreach(input IN LISTS ARGN HV_ICONS_SCRIPT)
        if(NOT EXISTS "${output}" OR "${input}" IS_NEWER_THAN "${output}")
            set(outdated TRUE)
        endif()
    endforeach()
    set(${result} ${outdated} PARENT_SCOPE)
endfunction()

function(hv_render_svg svg png size)
    hv_icon_outdated("${png}" outdated "${svg}")
    if(NOT outdated)
        return()
    endif()
    get_filename_component(folder "${png}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    if(HV_RSVG_CONVERT)
        set(command "${HV_RSVG_CONVERT}" --width ${size} --height ${size} --output "${png}" "${svg}")
    else()
        # The drawings are 48 units wide: render at eight times that, then scale down.
        set(command "${HV_MAGICK_CONVERT}" -background none -density 768 "${svg}"
                    -resize ${size}x${size} "PNG32:${png}")
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE result ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        file(REMOVE "${png}")
        message(FATAL_ERROR "Cannot render ${svg} at ${size} pixels: ${error}")
    endif()
endfunction()

# A source defining NAME_png and NAME_pngSize of the EmbeddedResources for each
# picture, written only when its content changes.
function(hv_write_embedded_pictures output)
    set(content "// Made by the build from the rendered pictures; do not edit.\n")
    string(APPEND content "#include \"icons/EmbeddedResources.h\"\n\nnamespace EmbeddedResources\n{\n")
    foreach(png IN LISTS ARGN)
        get_filename_component(name "${png}" NAME_WE)
        file(READ "${png}" hex HEX)
        # 24 bytes a line.
        string(REPEAT "[0-9a-f]" 48 line)
        string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
        string(APPEND content "static const unsigned char ${name}_pngData[] = {\n${bytes}\n};\n"
                              "const char* const ${name}_png = (const char*) ${name}_pngData;\n"
                              "const int ${name}_pngSize = (int) sizeof (${name}_pngData);\n\n")
    endforeach()
    string(APPEND content "} // namespace EmbeddedResources\n")
    file(WRITE "${output}.new" "${content}")
    configure_file("${output}.new" "${output}" COPYONLY)
    file(REMOVE "${output}.new")
endfunction()

# --- The pictures ---------------------------------------------------------------
set(HV_ICON_IMAGES)       # icon<index>_<size>.png, group by group
set(HV_EMBEDDED_PICTURES) # <embedded name>.png
set(index 0)
foreach(row IN LISTS HV_ICON_GROUPS)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 1 motif)
    list(GET row 2 embedded)
    set(svg "${CMAKE_CURRENT_SOURCE_DIR}/icons/artwork/${motif}.svg")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${svg}")
    foreach(size IN LISTS HV_ICON_SIZES)
        set(png "${HV_ICON_OUT_DIR}/images/icon${index}_${size}.png")
        hv_render_svg("${svg}" "${png}" ${size})
        list(APPEND HV_ICON_IMAGES "${png}")
    endforeach()
    set(png "${HV_ICON_OUT_DIR}/embedded/${embedded}.png")
    hv_render_svg("${svg}" "${png}" 100)
    list(APPEND HV_EMBEDDED_PICTURES "${png}")
    math(EXPR index "${index} + 1")
endforeach()

# --- The icon program for this system ---------------------------------------------
set(HV_EMBEDDED_PICTURES_SOURCE "${HV_ICON_OUT_DIR}/EmbeddedResourcesData.cpp")
hv_write_embedded_pictures("${HV_EMBEDDED_PICTURES_SOURCE}" ${HV_EMBEDDED_PICTURES})

# Objects, not an archive: the program keeps the pictures although nothing calls them.
add_library(hv_icon_resources OBJECT icons/EmbeddedResources.cpp "${HV_EMBEDDED_PICTURES_SOURCE}")
target_include_directories(hv_icon_resources PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
hv_warnings(hv_icon_resources)

add_executable(HV_icon icons/Main.cpp)
target_link_libraries(HV_icon PRIVATE hv_icon_resources)
hv_warnings(HV_icon)

# --- Its Windows form ---------------------------------------------------------------
set(HV_ICON_WINDOWS_PROGRAM "")
if(NOT HV_HEADLESS_ONLY)
    find_program(HV_MINGW_CXX i686-w64-mingw32-g++)
    find_program(HV_MINGW_WINDRES i686-w64-mingw32-windres)
    find_program(HV_ICOTOOL icotool)
    if(HV_MINGW_CXX AND HV_MINGW_WINDRES AND HV_ICOTOOL)
        # One .ico per group, named after its extension; icotool stores the
        # images as classic 32-bit bitmaps with alpha.
        set(index 0)
        foreach(row IN LISTS HV_ICON_GROUPS)
            string(REPLACE "|" ";" row "${row}")
            list(GET row 0 extension)
            set(images)
            foreach(size IN LISTS HV_ICON_SIZES)
                list(APPEND images "${HV_ICON_OUT_DIR}/images/icon${index}_${size}.png")
            endforeach()
            set(ico "${HV_ICON_OUT_DIR}/ico/${extension}.ico")
            hv_icon_outdated("${ico}" outdated ${images})
            if(outdated)
                file(MAKE_DIRECTORY "${HV_ICON_OUT_DIR}/ico")
                execute_process(COMMAND "${HV_ICOTOOL}" --create --bit-depth=32 --output "${ico}" ${images}
                                RESULT_VARIABLE result ERROR_VARIABLE error)
                if(NOT result EQUAL 0)
                    file(REMOVE "${ico}")
                    message(FATAL_ERROR "icotool cannot make ${ico}: ${error}")
                endif()
            endif()
            math(EXPR index "${index} + 1")
        endforeach()

        set(windows_args
            -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_SOURCE_DIR}/cmake/MinGW-i686.cmake
            -DCMAKE_BUILD_TYPE=Release
            -DHV_ICON_FILES_DIR=${HV_ICON_OUT_DIR}/ico
            -DHV_ICON_DATA_SOURCE=${HV_EMBEDDED_PICTURES_SOURCE})
        if(CCACHE_PROGRAM)
            list(APPEND windows_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
        endif()
        set(windows_dir "${CMAKE_CURRENT_BINARY_DIR}/icons-windows")
        ExternalProject_Add(hv_icon_windows
            SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}/icons"
            BINARY_DIR "${windows_dir}"
            CMAKE_GENERATOR "${CMAKE_GENERATOR}"
            CMAKE_ARGS ${windows_args}
            BUILD_ALWAYS ON
            INSTALL_COMMAND ""
            BUILD_BYPRODUCTS "${windows_dir}/HV_icon.exe")
        set(HV_ICON_WINDOWS_PROGRAM "${windows_dir}/HV_icon.exe")
    else()
        message(STATUS "HV_icon.exe is not built: it needs i686-w64-mingw32-g++, i686-w64-mingw32-windres "
                       "and icotool (scripts/setup-deps.sh installs them)")
    endif()
endif()

# --- The editor's desktop icons ---------------------------------------------------
hv_add_binary_data(hv_document_icons HEADER_NAME DocumentIconPictures.h NAMESPACE DocumentIconPictures
                   SOURCES ${HV_ICON_IMAGES})
target_link_libraries(hv_core PUBLIC hv_document_icons)

# --- Tests ------------------------------------------------------------------------
set(HV_ICON_TEST_DEFINITIONS
    HV_ICON_PROGRAM="$<TARGET_FILE:HV_icon>"
    HV_ICON_WINDOWS_PROGRAM="${HV_ICON_WINDOWS_PROGRAM}"
    HV_ICON_PICTURES_DIR="${HV_ICON_OUT_DIR}")
if(TARGET hv_core_tests)
    hv_collect_test_sources(HV_ICON_CORE_TEST_SOURCES icons)
    target_sources(hv_core_tests PRIVATE ${HV_ICON_CORE_TEST_SOURCES})
    target_link_libraries(hv_core_tests PRIVATE hv_icon_resources)
    target_compile_definitions(hv_core_tests PRIVATE ${HV_ICON_TEST_DEFINITIONS})
    add_dependencies(hv_core_tests HV_icon)
    if(TARGET hv_icon_windows)
        add_dependencies(hv_core_tests hv_icon_windows)
    endif()
endif()
if(NOT HV_HEADLESS_ONLY)
    hv_collect_test_sources(HV_ICON_UI_TEST_SOURCES icons/ui)
    target_sources(hv_ui_tests PRIVATE ${HV_ICON_UI_TEST_SOURCES})
    target_link_libraries(hv_ui_tests PRIVATE hv_icon_resources)
    target_compile_definitions(hv_ui_tests PRIVATE ${HV_ICON_TEST_DEFINITIONS})
    if(TARGET hv_icon_windows)
        add_dependencies(hv_ui_tests hv_icon_windows)
    endif()
endif()
