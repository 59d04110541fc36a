#pragma once
// libjpeg's error exit, made safe to leave: the library's message goes to
// standard error as with its standard handler, then control jumps back to
// the reader, which releases the decoder and its file before the engine ends
// with exit code 1 (an undecodable JPEG).

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

struct JpegErrorTrap {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
};

// Attaches the trap as the decoder's error manager. The reader then calls
// setjmp(trap.jump) and, when it returns non-zero, exitUndecodableJpeg.
void attachJpegErrorTrap(jpeg_decompress_struct& decoder, JpegErrorTrap& trap);

// Releases the decoder and closes the file, then ends the process with
// exit code 1.
[[noreturn]] void exitUndecodableJpeg(jpeg_decompress_struct& decoder, std::FILE* file);

// Releases the decoder and closes the file.
void closeJpeg(jpeg_decompress_struct& decoder, std::FILE* file);
