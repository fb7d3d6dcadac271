// Runs every node's actions once per frame, in the order they were added. Retains each action
// while it runs; the target node is retained only for the duration of a step.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
 public:
  ActionManager() = default;
  ~ActionManager();
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  // Starts `action` on `target` (retains the action). An action can run on one target at a time.
  void addAction(Action* action, Node* target, bool paused);
  // All removals are safe from inside an action's step (a callback that stops its own action).
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);  // the first one with that tag
  void removeAllActionsByTag(int tag, Node* target);
  void removeAllActionsFromTarget(Node* target);
  void removeAllActions();

  Action* getActionByTag(int tag, const Node* target) const;
  size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  size_t getNumberOfRunningActions() const;

  void pauseTarget(Node* target);
  void resumeTarget(Node* target);

  // Steps every running, unpaused action by dt; finished ones are stopped and dropped.
  // Actions added during this call first step on the next one.
  void update(float dt);

 private:
  struct Entry {
    Action* action;  // retained
    Node* target;
    bool paused;
    bool removed;
  };
  std::vector<Entry> entries_;
  // Live (not removed) entries by target, so that the per-node calls made for every node entering,
  // leaving or being cleaned up cost nothing for nodes without actions. Each live action also
  // points back to this manager, which refuses a second start without a search.
  std::unordered_map<const Node*, size_t> liveByTarget_;
  // Removed actions not yet stopped and released (the work waits while an update runs).
  std::vector<Action*> toStop_;
  size_t removedEntries_ = 0;  // entries marked removed, still in entries_
  int updating_ = 0;
  bool needsCompaction_ = false;
  void markRemoved(Entry& entry);
  bool hasLiveActions(const Node* target) const { return liveByTarget_.count(target) != 0; }
  void compact();
  void dropRemovedEntries();
};

}  // namespace engine
