# Flags for everything that is compiled here. The preset supplies KIVO_FLAGS: optimisation and sanitizers.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

set(KIVO_DIST ${PROJECT_BINARY_DIR}/dist) # The programs, laid out as installed.
set(KIVO_GENERATED ${PROJECT_BINARY_DIR}/generated)
set(KIVO_PYTHON /usr/bin/python3)

set(KIVO_COMPILE_FLAGS ${KIVO_FLAGS} -pthread -fstack-protector-strong)
add_link_options(${KIVO_FLAGS} -pthread -fstack-protector-strong -fuse-ld=lld)

if(WIN32)
    # Without emulated TLS, std::call_once does not link against MinGW's libstdc++.
    list(APPEND KIVO_COMPILE_FLAGS -femulated-tls -ffunction-sections
         -DUNICODE -D_UNICODE -DNOMINMAX -DWIN32_LEAN_AND_MEAN -D_WIN32_WINNT=0x0A00)
    add_link_options(LINKER:--dynamicbase,--high-entropy-va,--nxcompat,--gc-sections,--strip-all,--no-insert-timestamp)
else()
    list(APPEND KIVO_COMPILE_FLAGS -fPIC)
endif()

set(KIVO_WARNINGS -Wall -Wextra -Werror -Wimplicit-fallthrough -Wnon-virtual-dtor -Wno-missing-field-initializers)
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${KIVO_COMPILE_FLAGS};${KIVO_WARNINGS}>")
