// Box keyword table. A new box type needs its class and one row here.


#include "script/keyword_tables.h"
#include "boxes/image/VLM_BoxClearSurface.h"
#include "boxes/image/VLM_BoxCopier.h"
#include "boxes/image/VLM_BoxFader.h"
#include "boxes/image/VLM_BoxInverseVideo.h"
#include "boxes/image/VLM_BoxZoomer.h"

namespace {

struct BoxKeyword {
  std::string_view keyword;
  std::unique_ptr<VLM_Box> (*create)();
};

// Gives every box type a creator of the same signature, so that its address fits the table.
template <class Box>
std::unique_ptr<VLM_Box> make() {
  return std::make_unique<Box>();
}

const BoxKeyword kBoxKeywords[] = {
    {"VLM_BoxClearSurface", make<VLM_BoxClearSurface>},
    {"VLM_BoxCopier", make<VLM_BoxCopier>},
    {"VLM_BoxInverseVideo", make<VLM_BoxInverseVideo>},
    {"VLM_BoxZoomer", make<VLM_BoxZoomer>},
    {"VLM_BoxFader", make<VLM_BoxFader>},
};

}  // namespace

// Compares the whole keyword, case included, and creates a new box on each call. An unknown
// keyword yields nullptr, which createObject turns into the fatal message naming it.
std::unique_ptr<VLM_Box> createBoxByKeyword(std::string_view keyword) {
  for (const BoxKeyword& row : kBoxKeywords) {
    if (row.keyword == keyword) return row.create();
  }
  return nullptr;
}
