// Disposable: the registry of every object a parse builds, so that a syntax error can free them
// all.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "base/PointerIndex.h"

namespace Morvel {

/// Registry tags; the codes fix the order in which a failed parse destroys its objects.
enum disp_type {
    PROGRAM = 0,
    MODULE_LOCAL_VECTOR = 1,
    MODULE_LOCAL = 2,
    MODULE_GROUP = 3,
    MEMBERS_VECTOR = 4,
    DOMAIN_VECTOR = 5,
    DOMAIN_suf = 6,
    RELATION_VECTOR = 7,
    RELATION = 8,
    RULE_VECTOR = 9,
    RULE = 10,
    FACT_VECTOR = 11,
    FACT = 12,
    FACT_VECTOR_VECTOR = 13,
    VALUE_VECTOR = 14,
    VALUE = 15,
    MODULE_BELIEF = 16,
    MODULE_ACTION = 17,
    MODULE_PROBLEM = 18,
    CONSTRAINTS = 19,
    CONSTRAINT_ENTRY = 20,
    QUANTIFIER_ENTRY = 21,
    QUANTIFIERS_VECTOR = 22,
    CONSTRAINT_ENTRY_VECTOR = 23,
    EXPRESSION_VECTOR = 24,
    EXPRESSION = 25,
};

class Disposable {
  public:
    /// Trace names of the tags, indexed by tag.
    static const char* const names[26];
    /// True only while clear() runs: composite objects then free nothing but their own storage,
    /// because each of their parts is registered and destroyed by the registry itself.
    static bool errorMode;

    Disposable();
    Disposable(const Disposable&) = delete;
    Disposable& operator=(const Disposable&) = delete;
    /// Frees the bookkeeping only; the registered objects are left alone.
    ~Disposable() = default;

    void add(void* object, int tag);
    /// Removes every occurrence of the pointer under the tag.
    void remove(void* object, int tag);
    /// Destroys every registered object, tag by tag in ascending order, and empties the registry.
    void clear();

    /// Keeps an object that has no tag (when-conditions, compositions of actions) so that a
    /// failed parse frees it too; such objects are neither traced nor listed under a tag.
    void add_untagged(void* object, void (*destroy)(void*));
    /// Withdraws an untagged object once something else owns it.
    void remove_untagged(void* object);

  private:
    // One tag's registered objects in registration order. A withdrawn entry is left in place as
    // a tombstone that clear() passes over. Withdrawing does not scan the list (a long chain in a
    // file withdraws as many objects as it has links): latest finds an object's last entry, and
    // earlier entries of the same object are chained through previous. Most tags never see a
    // withdrawal, so that index is built at a tag's first one and kept up to date from then on.
    struct Entries {
        std::vector<void*> objects;
        bool indexed = false;
        std::vector<std::size_t> previous;
        PointerIndex latest;
        void add(void* object);
        // Marks every entry of the object withdrawn; false when it has none.
        bool withdraw(const void* object);
        void clear();
    };

    std::map<int, Entries> lists_;  // by tag, in ascending order
    Entries untagged_;
    std::vector<void (*)(void*)> untagged_destroy_;  // per entry of untagged_
};

/// The registry of the parse in progress, or null when it has registered nothing yet.
extern Disposable* toDeleteAll;

/// Registers an object of the parse in progress, creating the registry on first use.
void addToDelete(void* object, int tag);
/// Withdraws an object that a grammar action destroys itself.
void removeFromDelete(void* object, int tag);
/// Keeps an untagged object of the parse in progress for freeing after a syntax error.
void addUntaggedToDelete(void* object, void (*destroy)(void*));
/// Withdraws an untagged object that now has an owner.
void removeUntaggedFromDelete(void* object);

}  // namespace Morvel
