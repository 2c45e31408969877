# Precompiled outside headers. They are kept in the per-user cache instead of the build folder: a precompiled header
# holds absolute paths, so one per checkout would stop checkouts from sharing the compiler cache.

set(pch_core
    QByteArray QDateTime QDir QFile QList QMap QObject QPointer QRegularExpression QScopeGuard QSet QString QStringList
    algorithm array chrono deque functional map memory optional ranges set span variant vector
    nlohmann/json.hpp qcoro/qcorotask.h)
set(pch_widgets ${pch_core} QAbstractButton QApplication QBoxLayout QKeyEvent QPainter QPainterPath QPixmap QWidget)
set(pch_core_tests ${pch_core} gmock/gmock.h gtest/gtest.h)
set(pch_widgets_tests ${pch_widgets} gmock/gmock.h gtest/gtest.h)

# Makes the header of one kind unless the cache holds one that the compiler still accepts.
function(kivo_make_pch kind result)
    set(flags -std=c++20 ${KIVO_COMPILE_FLAGS})
    if(WIN32)
        list(APPEND flags --target=${CMAKE_CXX_COMPILER_TARGET})
    endif()
    foreach(definition ${KIVO_LIBRARY_DEFINITIONS} QT_NO_DEBUG)
        list(APPEND flags -D${definition})
    endforeach()
    foreach(module Core Gui Widgets)
        get_target_property(folders Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
        list(APPEND includes ${folders})
    endforeach()
    foreach(folder ${includes} ${KIVO_HEADER_LIBRARIES} ${KIVO_GTEST_INCLUDES})
        list(APPEND flags -isystem${folder})
    endforeach()

    string(SHA1 key "${flags};${pch_${kind}}")
    set(header ${KIVO_CACHE}/pch/${kind}-${key}.h)
    file(LOCK ${header}.lock GUARD FUNCTION)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${flags} -include-pch ${header}.pch -fsyntax-only -x c++ /dev/null
                    RESULT_VARIABLE stale OUTPUT_QUIET ERROR_QUIET)
    if(stale)
        list(JOIN pch_${kind} ">\n#include <" lines)
        file(WRITE ${header} "#include <${lines}>\n")
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${flags} -fpch-instantiate-templates
                                -x c++-header ${header} -o ${header}.pch
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    set(${result} ${header}.pch PARENT_SCOPE)
endfunction()

# kivo_precompile(<target> core|widgets|core_tests|widgets_tests)
function(kivo_precompile target kind)
    get_property(pch GLOBAL PROPERTY kivo_pch_${kind})
    if(NOT pch)
        kivo_make_pch(${kind} pch)
        set_property(GLOBAL PROPERTY kivo_pch_${kind} ${pch})
    endif()
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include-pch ${pch}>")
endfunction()
