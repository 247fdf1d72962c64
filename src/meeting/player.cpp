#include "meeting/player.h"

namespace nork {

Player::Player() = default;
Player::~Player() = default;

}  // namespace nork
