# Compiler version workarounds, in one place; each says when it can go.

# libstdc++ 12 offers std::expected only when __cpp_concepts is 202002L; clang 16 to 18 implement
# what it needs but still announce 201907L. Every target gets the newer value. Remove once the
# fuzz build's clang is 19 or newer.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
    message(WARNING "std::expected needs clang 16 or newer (e.g. -DCMAKE_CXX_COMPILER=clang++-16)")
  endif()
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-D__cpp_concepts=202002L;-Wno-macro-redefined>")
endif()
