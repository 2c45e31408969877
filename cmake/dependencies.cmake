# Outside libraries. All come from Debian; none is copied into the repository.

if(NOT WIN32)
    set(qt_test_component Test)
elseif(DEFINED CACHE{Qt6_DIR} AND NOT Qt6_DIR MATCHES "^${KIVO_QT}/")
    # Qt was built anew, as its recipe changed: the build folder forgets where it found the old one.
    get_cmake_property(cached CACHE_VARIABLES)
    list(FILTER cached INCLUDE REGEX "^Qt6.*_DIR$")
    foreach(variable IN LISTS cached)
        unset(${variable} CACHE)
    endforeach()
endif()
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Network Gui Widgets ${qt_test_component})

# Header-only libraries are reached through a folder of links, so that the Windows build never sees the host's headers.
set(KIVO_HEADER_LIBRARIES ${KIVO_CACHE}/include)
file(MAKE_DIRECTORY ${KIVO_HEADER_LIBRARIES})
foreach(folder boost nlohmann protozero qcoro6/qcoro)
    cmake_path(GET folder FILENAME name)
    if(NOT EXISTS ${KIVO_HEADER_LIBRARIES}/${name})
        file(CREATE_LINK /usr/include/${folder} ${KIVO_HEADER_LIBRARIES}/${name} SYMBOLIC)
    endif()
endforeach()
set(KIVO_LIBRARY_DEFINITIONS JSON_USE_IMPLICIT_CONVERSIONS=0 QT_NO_FOREACH QT_NO_CAST_FROM_BYTEARRAY)
add_library(header_libraries INTERFACE)
target_include_directories(header_libraries SYSTEM INTERFACE ${KIVO_HEADER_LIBRARIES})
target_compile_definitions(header_libraries INTERFACE ${KIVO_LIBRARY_DEFINITIONS})

add_library(qrcodegen STATIC EXCLUDE_FROM_ALL ${KIVO_QT}/qrcodegen/qrcodegen.cpp)
target_include_directories(qrcodegen SYSTEM PUBLIC ${KIVO_QT}/qrcodegen)
target_compile_options(qrcodegen PRIVATE -w)

# GoogleTest is built from source so that it has each build's target and sanitizers.
set(googletest /usr/src/googletest)
set(KIVO_GTEST_INCLUDES ${googletest}/googletest/include ${googletest}/googlemock/include)
add_library(gtest STATIC EXCLUDE_FROM_ALL
            ${googletest}/googletest/src/gtest-all.cc ${googletest}/googlemock/src/gmock-all.cc)
target_include_directories(gtest SYSTEM PUBLIC ${KIVO_GTEST_INCLUDES}
                           PRIVATE ${googletest}/googletest ${googletest}/googlemock)
target_compile_options(gtest PRIVATE -w)
add_library(gtest_main STATIC EXCLUDE_FROM_ALL ${googletest}/googletest/src/gtest_main.cc)
target_link_libraries(gtest_main PUBLIC gtest)
