#pragma once

#include "assets/asset_table.h"

#include <cstddef>

namespace dasompan::assets {

// Written by the build (pack_assets) from the ui/ tree.
extern const StoredAsset kEmbeddedAssets[];
extern const std::size_t kEmbeddedAssetCount;

}  // namespace dasompan::assets
