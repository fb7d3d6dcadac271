// Action manager: a flat list of (action, target) entries stepped in order. Removal marks entries;
// their actions are stopped at once (after the step when an update runs) and the marked entries
// leave the list at the end of the next update, so one removal does not rewrite the whole list.
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) {
    logWarning("ActionManager", "addAction refused: %s is null", action ? "the target" : "the action");
    return;
  }
  if (action->runningIn_ == this) {
    logWarning("ActionManager", "addAction refused: the action is already running");
    return;
  }
  action->retain();
  entries_.push_back(Entry{action, target, paused, false});
  action->runningIn_ = this;
  ++liveByTarget_[target];
  action->startWithTarget(target);
}

void ActionManager::markRemoved(Entry& entry) {
  if (entry.removed) return;
  entry.removed = true;
  needsCompaction_ = true;
  ++removedEntries_;
  toStop_.push_back(entry.action);
  entry.action->runningIn_ = nullptr;
  auto it = liveByTarget_.find(entry.target);
  if (it != liveByTarget_.end() && --it->second == 0) liveByTarget_.erase(it);
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  for (Entry& e : entries_) {
    if (!e.removed && e.action == action) {
      markRemoved(e);
      break;
    }
  }
  compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  if (!hasLiveActions(target)) return;
  for (Entry& e : entries_) {
    if (!e.removed && e.target == target && e.action->getTag() == tag) {
      markRemoved(e);
      break;
    }
  }
  compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  if (!hasLiveActions(target)) return;
  for (Entry& e : entries_) {
    if (!e.removed && e.target == target && e.action->getTag() == tag) markRemoved(e);
  }
  compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  if (!hasLiveActions(target)) return;
  for (Entry& e : entries_) {
    if (e.target == target) markRemoved(e);
  }
  compact();
}

void ActionManager::removeAllActions() {
  for (Entry& e : entries_) markRemoved(e);
  compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  if (!hasLiveActions(target)) return nullptr;
  for (const Entry& e : entries_) {
    if (!e.removed && e.target == target && e.action->getTag() == tag) return e.action;
  }
  return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  auto it = liveByTarget_.find(target);
  return it == liveByTarget_.end() ? 0 : it->second;
}

size_t ActionManager::getNumberOfRunningActions() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; }));
}

void ActionManager::pauseTarget(Node* target) {
  if (!hasLiveActions(target)) return;
  for (Entry& e : entries_) {
    if (e.target == target) e.paused = true;
  }
}

void ActionManager::resumeTarget(Node* target) {
  if (!hasLiveActions(target)) return;
  for (Entry& e : entries_) {
    if (e.target == target) e.paused = false;
  }
}

void ActionManager::update(float dt) {
  ++updating_;
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    // Index access each time: a step may append entries and move the vector.
    if (entries_[i].removed || entries_[i].paused) continue;
    Action* action = entries_[i].action;
    Node* target = entries_[i].target;
    // A step may remove the node (RemoveSelf, a callback) or stop this very action.
    action->retain();
    target->retain();
    action->step(dt);
    if (!entries_[i].removed && action->isDone()) {
      markRemoved(entries_[i]);
    }
    target->release();
    action->release();
  }
  --updating_;
  if (updating_ == 0 && removedEntries_ > 0) dropRemovedEntries();
  compact();
}

void ActionManager::compact() {
  if (updating_ > 0 || !needsCompaction_) return;
  needsCompaction_ = false;
  // Stop and release outside the list: stopping may run code that touches the manager again,
  // including a nested compaction, so this call owns its list of finished actions.
  std::vector<Action*> finished;
  finished.swap(toStop_);
  // Many marked entries and no update to drop them (a manager driven without frames).
  if (removedEntries_ > 64 && removedEntries_ * 2 > entries_.size()) dropRemovedEntries();
  for (Action* action : finished) {
    action->stop();
    action->release();
  }
  finished.clear();
  if (toStop_.empty()) toStop_.swap(finished);  // keep the capacity
}

void ActionManager::dropRemovedEntries() {
  size_t kept = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].removed) continue;
    if (kept != i) entries_[kept] = entries_[i];
    ++kept;
  }
  entries_.resize(kept);
  removedEntries_ = 0;
}

}  // namespace engine
