#pragma once

#include <cstdint>

namespace sonrel {

// A gain that moves in a straight line to its target over a number of frames, one step a frame.
class Ramp {
 public:
  explicit Ramp(float value = 1.0f) : value_(value), target_(value) {}

  void jump(float value) {
    value_ = target_ = value;
    left_ = 0;
  }

  void moveTo(float target, int64_t frames) {
    if (frames <= 0) return jump(target);
    target_ = target;
    left_ = frames;
    step_ = (target - value_) / static_cast<float>(frames);
  }

  float next() {
    if (left_ > 0) {
      value_ = --left_ == 0 ? target_ : value_ + step_;
    }
    return value_;
  }

  bool moving() const { return left_ > 0; }
  float value() const { return value_; }

 private:
  float value_;
  float target_;
  float step_ = 0.0f;
  int64_t left_ = 0;
};

}  // namespace sonrel
