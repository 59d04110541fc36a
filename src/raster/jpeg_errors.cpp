#include "raster/jpeg_errors.h"

#include "base/messages.h"

namespace {

// The manager is the trap's first member.
JpegErrorTrap& trapOf(j_common_ptr decoder) { return *reinterpret_cast<JpegErrorTrap*>(decoder->err); }

std::string messageWithFileName(j_common_ptr decoder) {
  char text[JMSG_LENGTH_MAX] = {};
  (*decoder->err->format_message)(decoder, text);
  return trapOf(decoder).fileName + ": " + text;
}

void jumpBack(j_common_ptr decoder) {
  JpegErrorTrap& trap = trapOf(decoder);
  trap.message = messageWithFileName(decoder);
  if (!checking()) std::fprintf(stderr, "%s\n", trap.message.c_str());
  // The string is released by the trap's owner after the jump.
  std::longjmp(trap.jump, 1);
}

// The library prints its first warning of a file through here.
void printWarning(j_common_ptr decoder) {
  const std::string message = messageWithFileName(decoder);
  if (checking()) {
    reportProblem(Severity::Warning, "the JPEG library warns \"" + message +
                                         "\" and decodes on: the picture is damaged or cut short, and the library "
                                         "makes up what is missing");
    return;
  }
  std::fprintf(stderr, "%s\n", message.c_str());
}

// Warnings (level -1) as the library treats them, then refused past
// kMostJpegWarnings with the last warning as the message.
void emitOrRefuse(j_common_ptr decoder, int level) {
  auto* trap = reinterpret_cast<JpegErrorTrap*>(decoder->err);
  (*trap->libraryEmit)(decoder, level);
  if (level < 0 && decoder->err->num_warnings > kMostJpegWarnings) (*decoder->err->error_exit)(decoder);
}

}  // namespace

void attachJpegErrorTrap(jpeg_decompress_struct& decoder, JpegErrorTrap& trap, const std::string& fileName) {
  decoder.err = jpeg_std_error(&trap.manager);
  trap.fileName = fileName;
  trap.manager.error_exit = jumpBack;
  trap.manager.output_message = printWarning;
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
