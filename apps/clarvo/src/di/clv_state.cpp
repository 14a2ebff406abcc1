/*
 * Derives one state from another without copying the photo lists: states share lists and maps
 * through pointers, and copyWith swaps in only the ones it is given.
 */
#include "di/clv_state.hpp"

namespace clarvo {

namespace {
// Empty lists and maps are shared between states; nothing ever changes them.
const Frozen<ClvFiles>& emptyFiles() {
  static const Frozen<ClvFiles> e = std::make_shared<const ClvFiles>();
  return e;
}
const Frozen<ClvMetadata>& emptyMetadata() {
  static const Frozen<ClvMetadata> e = std::make_shared<const ClvMetadata>();
  return e;
}
const Frozen<ClvOutcomes>& emptyOutcomes() {
  static const Frozen<ClvOutcomes> e = std::make_shared<const ClvOutcomes>();
  return e;
}
}  // namespace

ClvState::ClvState() : files_(emptyFiles()), metadata_(emptyMetadata()), outcomes_(emptyOutcomes()) {}

// A null list leaves the shared empty one in place, since operator== dereferences the pointer.
ClvState::ClvState(Frozen<ClvFiles> files, StripMode mode) : ClvState() {
  if (files) files_ = std::move(files);
  mode_ = mode;
}

ClvState ClvState::copyWith(ClvChanges c) const {
  ClvState next = *this;
  // An absent field and a null pointer both keep the current one.
  if (c.files && *c.files) next.files_ = *c.files;
  if (c.metadata && *c.metadata) next.metadata_ = *c.metadata;
  if (c.outcomes && *c.outcomes) next.outcomes_ = *c.outcomes;
  // An empty c.selected means unchanged, so deselecting needs the flag, which also wins over a
  // given path.
  if (c.clearSelected)
    next.selected_.reset();
  else if (c.selected)
    next.selected_ = std::move(c.selected);
  if (c.mode) next.mode_ = *c.mode;
  if (c.phase) next.phase_ = *c.phase;
  if (c.options) next.options_ = *c.options;
  return next;
}

bool operator==(const ClvState& a, const ClvState& b) {
  // Compares contents, so equal lists behind different pointers match.
  return *a.files_ == *b.files_ && *a.metadata_ == *b.metadata_ && *a.outcomes_ == *b.outcomes_ &&
         a.selected_ == b.selected_ && a.mode_ == b.mode_ && a.phase_ == b.phase_ && a.options_ == b.options_;
}

}  // namespace clarvo
