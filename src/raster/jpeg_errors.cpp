#include "raster/jpeg_errors.h"

#include "platform/messages.h"

namespace {

// What jpeg_std_error installs; the same function for every decoder.
void (*standardErrorExit)(j_common_ptr) = nullptr;

void engineErrorExit(j_common_ptr info) {
  if (checking()) {
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    throw EngineStop{kJpegLibraryCaption, text, kExitBadConfiguration};
  }
  standardErrorExit(info);
}

}  // namespace

void useEngineJpegErrors(jpeg_decompress_struct& decoder, jpeg_error_mgr& errors) {
  decoder.err = jpeg_std_error(&errors);
  standardErrorExit = errors.error_exit;
  errors.error_exit = engineErrorExit;
}
