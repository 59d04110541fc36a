// Box keyword table, behind the declarations the script owns in
// script/keyword_tables.h. A new box type needs its class and one row here.

#include "script/keyword_tables.h"

#include "boxes/3d/VLM_BoxObjet3D.h"
#include "boxes/3d/VLM_Box_Explosion.h"
#include "boxes/image/VLM_BoxClearSurface.h"
#include "boxes/image/VLM_BoxCopier.h"
#include "boxes/image/VLM_BoxFader.h"
#include "boxes/image/VLM_BoxRadialBlur.h"
#include "boxes/image/VLM_BoxXBlur.h"
#include "boxes/image/VLM_BoxYBlur.h"
#include "boxes/image/VLM_BoxDispersion.h"
#include "boxes/image/VLM_BoxParasitize.h"
#include "boxes/procedural/VLM_BoxSprite.h"
#include "boxes/3d/VLM_BoxAnimator.h"
#include "boxes/image/VLM_BoxInverseVideo.h"
#include "boxes/image/VLM_BoxZoomer.h"
#include "boxes/procedural/VLM_BoxVoxelTunnel.h"
#include "boxes/procedural/VLM_BoxFDTunnel.h"
#include "boxes/procedural/VLM_BoxFDBoule.h"
#include "boxes/procedural/VLM_BoxFDVoxel.h"
#include "boxes/procedural/VLM_BoxDeformation.h"
#include "boxes/procedural/VLM_BoxVoxelTwist.h"
#include "boxes/procedural/VLM_BouleDeforme.h"
#include "boxes/procedural/VLM_BoxEclair.h"
#include "boxes/procedural/VLM_BoxVoxelEffect.h"
#include "boxes/3d/VLM_BoxParticules.h"
#include "boxes/3d/VLM_BoxParticules3D.h"

namespace {

// Each row holds only views and pointers, so what they refer to must outlive the table; string
// literals, function addresses and static class members do.
struct BoxKeyword {
  std::string_view keyword;
  std::unique_ptr<VLM_Box> (*create)();
  const BoxContract* contract;
};

// Gives every box class the same signature, so their constructors fit one table column. Box must
// be default-constructible and derive from VLM_Box, or the returned pointer doesn't convert.
template <class Box>
std::unique_ptr<VLM_Box> make() {
  return std::make_unique<Box>();
}

// Lookups scan from the top and stop at the first match, so a repeated keyword would hide the
// later row. Keyword, class and contract must belong together in a row: one that mixed two classes
// would still compile.
const BoxKeyword kBoxKeywords[] = {
    {"VLM_BoxClearSurface", make<VLM_BoxClearSurface>, &VLM_BoxClearSurface::kContract},
    {"VLM_BoxObjet3D", make<VLM_BoxObjet3D>, &VLM_BoxObjet3D::kContract},
    {"VLM_Box_Explosion", make<VLM_Box_Explosion>, &VLM_Box_Explosion::kContract},
    {"VLM_BoxCopier", make<VLM_BoxCopier>, &VLM_BoxCopier::kContract},
    {"VLM_BoxInverseVideo", make<VLM_BoxInverseVideo>, &VLM_BoxInverseVideo::kContract},
    {"VLM_BoxZoomer", make<VLM_BoxZoomer>, &VLM_BoxZoomer::kContract},
    {"VLM_BoxFader", make<VLM_BoxFader>, &VLM_BoxFader::kContract},
    {"VLM_BoxRadialBlur", make<VLM_BoxRadialBlur>, &VLM_BoxRadialBlur::kContract},
    {"VLM_BoxXBlur", make<VLM_BoxXBlur>, &VLM_BoxXBlur::kContract},
    {"VLM_BoxYBlur", make<VLM_BoxYBlur>, &VLM_BoxYBlur::kContract},
    {"VLM_BoxDispersion", make<VLM_BoxDispersion>, &VLM_BoxDispersion::kContract},
    {"VLM_BoxParasitize", make<VLM_BoxParasitize>, &VLM_BoxParasitize::kContract},
    {"VLM_BoxSprite", make<VLM_BoxSprite>, &VLM_BoxSprite::kContract},
    {"VLM_BoxAnimator", make<VLM_BoxAnimator>, &VLM_BoxAnimator::kContract},
    {"VLM_BoxVoxelTunnel", make<VLM_BoxVoxelTunnel>, &VLM_BoxVoxelTunnel::kContract},
    {"VLM_BoxFDTunnel", make<VLM_BoxFDTunnel>, &VLM_BoxFDTunnel::kContract},
    {"VLM_BoxFDBoule", make<VLM_BoxFDBoule>, &VLM_BoxFDBoule::kContract},
    {"VLM_BoxFDVoxel", make<VLM_BoxFDVoxel>, &VLM_BoxFDVoxel::kContract},
    {"VLM_BoxDeformation", make<VLM_BoxDeformation>, &VLM_BoxDeformation::kContract},
    {"VLM_BoxVoxelTwist", make<VLM_BoxVoxelTwist>, &VLM_BoxVoxelTwist::kContract},
    {"VLM_BoxVoxelEffect", make<VLM_BoxVoxelEffect>, &VLM_BoxVoxelEffect::kContract},
    {"VLM_BoxEclair", make<VLM_BoxEclair>, &VLM_BoxEclair::kContract},
    {"VLM_BouleDeforme", make<VLM_BouleDeforme>, &VLM_BouleDeforme::kContract},
    {"VLM_BoxParticules", make<VLM_BoxParticules>, &VLM_BoxParticules::kContract},
    {"VLM_BoxParticules3D", make<VLM_BoxParticules3D>, &VLM_BoxParticules3D::kContract},
};

}  // namespace

// Finds a contract without building a box. The match is exact, case included, so "vlm_boxfader"
// gives nullptr, as an empty keyword does. The result points at the class's static contract, so
// the caller must not free it.
const BoxContract* boxContractFor(std::string_view keyword) {
  for (const BoxKeyword& row : kBoxKeywords) {
    if (row.keyword == keyword) return row.contract;
  }
  return nullptr;
}

// Keywords come back in table order. The views point at the table's literals, so they stay valid
// after the vector is gone.
std::vector<std::string_view> boxKeywords() {
  std::vector<std::string_view> keywords;
  for (const BoxKeyword& row : kBoxKeywords) keywords.push_back(row.keyword);
  return keywords;
}

// Each call builds a new box that the caller owns; a keyword with no row gives null. The box's
// init isn't called here, so a VLM_BoxFader is still in Mode::None on return.
std::unique_ptr<VLM_Box> createBoxByKeyword(std::string_view keyword) {
  for (const BoxKeyword& row : kBoxKeywords) {
    if (row.keyword == keyword) return row.create();
  }
  return nullptr;
}
