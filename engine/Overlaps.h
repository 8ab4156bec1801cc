// The pairs of trigger shapes that overlap in one physics step.
#pragma once
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace eng {

// A collider as the step sees it: where it is in the world and how far it reaches.
struct WorldShape {
  bool circle = true;
  float cx = 0, cy = 0;
  float hw = 0, hh = 0;  // a box's half size
  float r = 0;           // a circle's radius
};

// The one overlap test of the game's contacts (touching counts).
bool overlap(const WorldShape& a, const WorldShape& b);

struct Body {
  const void* owner = nullptr;  // shapes of one owner never meet
  uint32_t layer = 1, mask = 0xFFFFFFFFu;
  WorldShape shape;
};

// Two bodies can meet when a's layer is in b's mask or b's in a's.
inline bool canMeet(const Body& a, const Body& b) {
  return ((a.layer & b.mask) || (b.layer & a.mask)) && a.owner != b.owner;
}

// Every pair (i, j), i < j, of bodies that can meet and overlap, ordered by i and then
// j: the very pairs, in the very order, of testing each body against every body after
// it. `out` is cleared first; its room is kept between calls. Bodies are grouped by
// layer and mask, and swept along y: a body is tested only against bodies of a class
// it can meet that reach its height.
void overlappingPairs(std::span<const Body> bodies, std::vector<std::pair<uint32_t, uint32_t>>& out);

}  // namespace eng
