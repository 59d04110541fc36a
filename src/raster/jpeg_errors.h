#pragma once
// The JPEG library's standard error handler for every JPEG the engine reads:
// data it cannot decode makes it print its message on standard error and end
// the process with exit code 1. While a checker listens (setCheckListener)
// the same error throws EngineStop with the library's message instead; the
// reader then releases its decoder and file and passes it on.

#include <cstdio>

#include <jpeglib.h>

// The caption of the EngineStop thrown for the library's errors.
constexpr const char* kJpegLibraryCaption = "JPEG library";

void useEngineJpegErrors(jpeg_decompress_struct& decoder, jpeg_error_mgr& errors);
