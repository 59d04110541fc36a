#pragma once
// libjpeg's error exit, made safe to leave: the library's message goes to
// standard error after the file's name ("pic.jpg: Not a JPEG file: ..."),
// then control jumps back to the reader, which releases the decoder and its
// file before the engine ends with exit code 1 (an undecodable JPEG). The
// library's warnings (a truncated file, say) are printed the same way and
// decoding goes on. While a checker listens nothing is printed: the
// engine's stop carries the message, a warning becomes the checker's, and
// no C++ exception ever passes through the library's C code.

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

// The caption of the engine's stop for the library's errors.
constexpr const char* kJpegLibraryCaption = "JPEG library";

// A damaged file can keep the library warning for a long time: past the
// end of the file it makes up two bytes per read, with a warning each, so a
// few hundred bytes that claim a 64 KiB marker cost 32 000 reads, and more
// such markers more again. Beyond this many warnings the file is refused
// as undecodable; a sound file gives none.
constexpr long kMostJpegWarnings = 1000;

struct JpegErrorTrap {
  jpeg_error_mgr manager{};
  std::string fileName;
  std::jmp_buf jump{};
  std::string message;  // "FILE: the library's text"
  // The library's own emit_message, which the trap's counts and calls.
  void (*libraryEmit)(j_common_ptr, int) = nullptr;
};

// Attaches the trap as the decoder's error manager for the file `fileName`.
// The reader then calls setjmp(trap.jump) and, when it returns non-zero,
// exitUndecodableJpeg.
void attachJpegErrorTrap(jpeg_decompress_struct& decoder, JpegErrorTrap& trap, const std::string& fileName);

// Releases the decoder and closes the file, then ends the engine with exit
// code 1 and the library's message.
[[noreturn]] void exitUndecodableJpeg(jpeg_decompress_struct& decoder, std::FILE* file, const JpegErrorTrap& trap);

// Releases the decoder and closes the file.
void closeJpeg(jpeg_decompress_struct& decoder, std::FILE* file);
