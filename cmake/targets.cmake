# How a folder becomes a target.

# The C++ files below a folder. Those in a sub-folder named win32 belong to the Windows build only.
function(kivo_sources folder result)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${folder}/*.cpp ${folder}/*.h)
    if(NOT WIN32)
        list(FILTER files EXCLUDE REGEX "(^|/)win32/")
    endif()
    set(${result} ${files} PARENT_SCOPE)
endfunction()

# Compiles in the scripts and tables below a folder: "app/core/toast.ps1.h" defines `kivo::embedded::toast_ps1`.
function(kivo_embed_texts folder)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${folder}/*.ps1 ${folder}/*.tsv)
    foreach(file ${files})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${file})
        file(READ ${PROJECT_SOURCE_DIR}/${file} text)
        cmake_path(GET file FILENAME name)
        string(MAKE_C_IDENTIFIER ${name} name)
        file(CONFIGURE OUTPUT ${KIVO_GENERATED}/${file}.h @ONLY CONTENT [[
#pragma once
namespace kivo::embedded {
inline constexpr char @name@[] = R"embedded(@text@)embedded";
}
]])
    endforeach()
endfunction()

# kivo_layer(<folder> [USES <layer>...] [LINKS <library>...])
# One folder of app/ as the static library app_<folder>. It may include the layers that it USES, and theirs;
# cmake/check_sources.py reads these calls and refuses any other include.
function(kivo_layer folder)
    cmake_parse_arguments(arg "" "" "USES;LINKS" ${ARGN})
    string(REPLACE "/" "_" target app_${folder})
    list(TRANSFORM arg_USES REPLACE "/" "_")
    list(TRANSFORM arg_USES PREPEND app_)

    kivo_sources(${folder} sources)
    kivo_embed_texts(${CMAKE_CURRENT_SOURCE_DIR}/${folder})
    set(compiled ${sources})
    list(FILTER compiled INCLUDE REGEX "\\.cpp$")
    if(NOT compiled)
        add_library(${target} INTERFACE)
        target_link_libraries(${target} INTERFACE ${arg_USES} ${arg_LINKS})
        return()
    endif()
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${arg_USES} ${arg_LINKS})
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    if(folder MATCHES "^ui/")
        kivo_precompile(${target} widgets)
    else()
        kivo_precompile(${target} core)
    endif()
endfunction()
