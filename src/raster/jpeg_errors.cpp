#include "raster/jpeg_errors.h"

#include "base/messages.h"

namespace {

void jumpBack(j_common_ptr decoder) {
  // The manager is the trap's first member.
  auto* trap = reinterpret_cast<JpegErrorTrap*>(decoder->err);
  (*decoder->err->format_message)(decoder, trap->message);
  if (!checking()) (*decoder->err->output_message)(decoder);
  std::longjmp(trap->jump, 1);
}

// Warnings (level -1) as the library treats them, then refused past
// kMostJpegWarnings with the last warning as the message.
void emitOrRefuse(j_common_ptr decoder, int level) {
  auto* trap = reinterpret_cast<JpegErrorTrap*>(decoder->err);
  (*trap->libraryEmit)(decoder, level);
  if (level < 0 && decoder->err->num_warnings > kMostJpegWarnings) (*decoder->err->error_exit)(decoder);
}

}  // namespace

void attachJpegErrorTrap(jpeg_decompress_struct& decoder, JpegErrorTrap& trap) {
  decoder.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = jumpBack;
  trap.libraryEmit = trap.manager.emit_message;
  trap.manager.emit_message = emitOrRefuse;
}

void closeJpeg(jpeg_decompress_struct& decoder, std::FILE* file) {
  jpeg_destroy_decompress(&decoder);
  std::fclose(file);
}

void exitUndecodableJpeg(jpeg_decompress_struct& decoder, std::FILE* file, const JpegErrorTrap& trap) {
  closeJpeg(decoder, file);
  endEngine(EngineStop{kJpegLibraryCaption, trap.message, kExitBadConfiguration});
}
