# qf_embed(<target> <symbol> <file> [BROTLI])
# Compiles <file> into <target> as `extern const unsigned char <symbol>[]` and
# `extern const std::size_t <symbol>_size`, declared in the generated header <symbol>.hpp.
# With BROTLI the bytes are compressed at build time.
function(qf_embed target symbol file)
  cmake_parse_arguments(ARG "BROTLI" "" "" ${ARGN})
  get_filename_component(abs "${file}" ABSOLUTE)
  set(outdir "${CMAKE_CURRENT_BINARY_DIR}/embedded")
  set(cpp "${outdir}/${symbol}.cpp")
  set(hpp "${outdir}/${symbol}.hpp")
  set(input "${abs}")
  set(deps "${abs}")
  if(ARG_BROTLI)
    set(input "${outdir}/${symbol}.br")
    add_custom_command(OUTPUT "${input}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${outdir}"
      COMMAND ${BROTLI_EXECUTABLE} --best --no-copy-stat -f -o "${input}" "${abs}"
      DEPENDS "${abs}" VERBATIM)
    set(deps "${input}")
  endif()
  add_custom_command(OUTPUT "${cpp}" "${hpp}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DSYMBOL=${symbol} -DCPP=${cpp} -DHPP=${hpp}
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake"
    DEPENDS ${deps} "${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake" VERBATIM)
  target_sources(${target} PRIVATE "${cpp}" "${hpp}")
  target_include_directories(${target} PRIVATE "${outdir}")
endfunction()
