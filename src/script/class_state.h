#pragma once
// Class-level state of a box type: one value shared by every instance of the
// type, declared in the box's own file. Each one registers itself while the
// program starts, so that resetSharedState puts it back to its first value
// and a snapshot of the shared state (author mode, the checker) carries it.
//
// Only for objects of static storage duration, defined at namespace scope:
// they must be registered before main and live until the process ends.

#include <memory>
#include <vector>

class ClassStateSlot {
 public:
  ClassStateSlot(const ClassStateSlot&) = delete;
  ClassStateSlot& operator=(const ClassStateSlot&) = delete;

  virtual void reset() = 0;
  virtual std::shared_ptr<const void> save() const = 0;
  // `saved` comes from this slot's save().
  virtual void restore(const void* saved) = 0;

 protected:
  ClassStateSlot();
  ~ClassStateSlot() = default;
};

template <typename State>
class ClassState final : public ClassStateSlot {
 public:
  ClassState() = default;

  State& get() { return value_; }

  void reset() override { value_ = State{}; }
  std::shared_ptr<const void> save() const override { return std::make_shared<State>(value_); }
  void restore(const void* saved) override { value_ = *static_cast<const State*>(saved); }

 private:
  State value_{};
};

// Every registered slot, in the order of registration (fixed once main runs).
using ClassStateCopies = std::vector<std::shared_ptr<const void>>;
void resetClassStates();
ClassStateCopies saveClassStates();
void restoreClassStates(const ClassStateCopies& copies);
