/*
 * Sets the tag and the pending flag once, at construction; Update later answers from that flag
 * alone, whatever the view is.
 */
#include "vemra/layers/DXPlaceholderLayer.h"

namespace VemraDX {

std::shared_ptr<DXPlaceholderLayer> DXPlaceholderLayer::CreateInstance(bool isPending,
                                                                       std::wstring tag) {
  return std::make_shared<DXPlaceholderLayer>(Key{}, isPending, std::move(tag));
}

DXPlaceholderLayer::DXPlaceholderLayer(Key, bool isPending, std::wstring tag)
    : tag(std::move(tag)), isPending(isPending) {}

}  // namespace VemraDX
