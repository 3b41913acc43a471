// The parse-object registry: records what grammar actions build and frees it after a syntax error.
#include "frontend/Disposable.h"

#include <array>
#include <cassert>
#include <iostream>

#include "base/Debug.h"
#include "frontend/Program.h"
#include "model/Constraints.h"
#include "model/Domain.h"
#include "model/Expression.h"
#include "model/Fact.h"
#include "model/Relation.h"
#include "model/Rule.h"
#include "model/Value.h"
#include "reasoning/ModuleGeneric.h"

namespace Morvel {

// Indexed by tag code, so the order of these strings must match the codes of disp_type, from 0 to
// 25.
const char* const Disposable::names[26] = {
    "PROGRAM",
    "MODULE_LOCAL_VECTOR",
    "MODULE_LOCAL",
    "MODULE_GROUP",
    "MEMBERS_VECTOR",
    "DOMAIN_VECTOR",
    "DOMAIN_suf",
    "RELATION_VECTOR",
    "RELATION",
    "RULE_VECTOR",
    "RULE",
    "FACT_VECTOR",
    "FACT",
    "FACT_VECTOR_VECTOR",
    "VALUE_VECTOR",
    "VALUE",
    "MODULE_BELIEF",
    "MODULE_ACTION",
    "MODULE_PROBLEM",
    "CONSTRAINTS",
    "CONSTRAINT_ENTRY",
    "QUANTIFIER_ENTRY",
    "QUANTIFIERS_VECTOR",
    "CONSTRAINT_ENTRY_VECTOR",
    "EXPRESSION_VECTOR",
    "EXPRESSION",
};

bool Disposable::errorMode = false;
// Created on first use by current_registry below; nothing in this file deletes it.
Disposable* toDeleteAll = nullptr;

namespace {

bool tracing() {
    return is_debug_enabled(DEBUG_DISPOSABLE);
}

const char* tag_name(int tag) {
    // Out-of-range tags such as -1 or 26 print as "?", so tracing never reads past names.
    return tag >= PROGRAM && tag <= EXPRESSION ? Disposable::names[tag] : "?";
}

// Deletes a registered object as the type its tag stands for.
template <typename T>
void delete_as(void* object) {
    delete static_cast<T*>(object);
}

using Destroyer = void (*)(void*);

// How an object of each tag is destroyed, indexed by tag.
constexpr std::array<Destroyer, EXPRESSION + 1> DESTROYERS = [] {
    // Value-initialisation leaves every slot null, so a tag given no destroyer below makes destroy
    // return false instead of calling through null.
    std::array<Destroyer, EXPRESSION + 1> table{};
    table[PROGRAM] = delete_as<Program>;
    // Deleting a vector of pointers frees only the vector; the objects it points to are registered
    // under their own tags and destroyed separately.
    table[MODULE_LOCAL_VECTOR] = delete_as<std::vector<ModuleGeneric*>>;
    // All five module tags are deleted through the ModuleGeneric type.
    table[MODULE_LOCAL] = delete_as<ModuleGeneric>;
    table[MODULE_GROUP] = delete_as<ModuleGeneric>;
    table[MODULE_BELIEF] = delete_as<ModuleGeneric>;
    table[MODULE_ACTION] = delete_as<ModuleGeneric>;
    table[MODULE_PROBLEM] = delete_as<ModuleGeneric>;
    table[MEMBERS_VECTOR] = delete_as<std::vector<std::string>>;
    table[DOMAIN_VECTOR] = delete_as<std::vector<Domain*>>;
    table[DOMAIN_suf] = delete_as<Domain>;
    table[RELATION_VECTOR] = delete_as<std::vector<Relation*>>;
    table[RELATION] = delete_as<Relation>;
    table[RULE_VECTOR] = delete_as<std::vector<Rule*>>;
    table[RULE] = delete_as<Rule>;
    table[FACT_VECTOR] = delete_as<std::vector<Fact*>>;
    table[FACT] = delete_as<Fact>;
    table[FACT_VECTOR_VECTOR] = delete_as<std::vector<std::vector<Fact*>*>>;
    table[VALUE_VECTOR] = delete_as<std::vector<Value*>>;
    table[VALUE] = delete_as<Value>;
    table[CONSTRAINTS] = delete_as<Constraints>;
    table[CONSTRAINT_ENTRY] = delete_as<ConstraintEntry>;
    table[QUANTIFIER_ENTRY] = delete_as<QuantifierEntry>;
    table[QUANTIFIERS_VECTOR] = delete_as<std::vector<QuantifierEntry*>>;
    table[CONSTRAINT_ENTRY_VECTOR] = delete_as<std::vector<ConstraintEntry*>>;
    table[EXPRESSION_VECTOR] = delete_as<std::vector<Expression*>>;
    table[EXPRESSION] = delete_as<Expression>;
    return table;
}();
// Destroys one registered object as its tag says; false for a tag without a destroyer. (Whether
// every tag has one cannot be checked at compile time: builds with the sanitizers do not take a
// function's address as a constant to compare.)
bool destroy(void* object, int tag) {
    // Range check before indexing, because add accepts any int as a tag.
    if (tag < PROGRAM || tag > EXPRESSION) return false;
    const Destroyer destroyer = DESTROYERS[static_cast<std::size_t>(tag)];
    if (destroyer == nullptr) return false;
    destroyer(object);
    return true;
}

}  // namespace

Disposable::Disposable() {
    // errorMode is static and shared by every registry, so constructing one clears it for all.
    errorMode = false;
}

namespace {

// The mark of a withdrawn entry; no registered object has this address.
char withdrawn_mark;
void* const WITHDRAWN = &withdrawn_mark;

}  // namespace

void Disposable::Entries::add(void* object) {
    const std::size_t index = objects.size();
    objects.push_back(object);
    if (!indexed) return;
    // Links the new entry to the object's previous entry, or NONE. For example, p added at 0 and
    // again at 3 gives previous[3] = 0 and latest[p] = 3.
    previous.push_back(latest.find(object));
    latest.set(object, index);
}

bool Disposable::Entries::withdraw(const void* object) {
    if (!indexed) {
        indexed = true;
        // Builds the chains over the entries already present, in ascending order, skipping
        // tombstones, so they match what add would have recorded.
        previous.assign(objects.size(), PointerIndex::NONE);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (objects[i] == WITHDRAWN) continue;
            previous[i] = latest.find(objects[i]);
            latest.set(objects[i], i);
        }
    }
    std::size_t index = latest.find(object);
    if (index == PointerIndex::NONE) return false;
    // Follows the chain from the latest entry back. With the example above it marks entries 3 and
    // 0 and stops at previous[0] = NONE.
    for (; index != PointerIndex::NONE; index = previous[index]) objects[index] = WITHDRAWN;
    // Erasing the object means a later add of the same pointer starts a new chain instead of
    // reaching back into tombstones.
    latest.erase(object);
    return true;
}

void Disposable::Entries::clear() {
    objects.clear();
    // Dropping the index makes the next withdraw rebuild it from scratch.
    indexed = false;
    previous.clear();
    latest.clear();
}

void Disposable::add(void* object, int tag) {
    if (tracing()) std::cout << "Adding type " << tag_name(tag) << "\n";
    // operator[] creates an empty list the first time a tag is used.
    lists_[tag].add(object);
}

void Disposable::remove(void* object, int tag) {
    if (tracing()) std::cout << "Removing type " << tag_name(tag) << "\n";
    auto found = lists_.find(tag);
    assert(found != lists_.end() && "removal under a tag that was never used");
    // With assertions compiled out, removal under an unused tag does nothing.
    if (found == lists_.end()) return;
    found->second.withdraw(object);
}

void Disposable::clear() {
    errorMode = true;
    // The map iterates in ascending tag order, so PROGRAM objects go first and EXPRESSION objects
    // last.
    for (auto& [tag, entries] : lists_) {
        for (void* object : entries.objects) {
            if (object == WITHDRAWN) continue;
            // A tag outside the known range is reported and its objects are left undestroyed.
            if (tag < PROGRAM || tag > EXPRESSION) {
                std::cout << "Error while deleting objects: unknown object!\n";
                continue;
            }
            if (tracing()) std::cout << "DELETE " << names[tag] << "(" << object << ")\n";
            // Null entries are skipped, and the result of destroy is not checked.
            if (object != nullptr) destroy(object, tag);
        }
        entries.clear();
    }
    lists_.clear();
    for (std::size_t i = 0; i < untagged_.objects.size(); ++i) {
        // Untagged objects are destroyed after all tagged ones, each by the function stored at the
        // same index.
        if (untagged_.objects[i] != WITHDRAWN) untagged_destroy_[i](untagged_.objects[i]);
    }
    untagged_.clear();
    untagged_destroy_.clear();
    errorMode = false;
}

void Disposable::add_untagged(void* object, void (*destroy_untagged)(void*)) {
    untagged_.add(object);
    // Kept parallel to untagged_.objects: the destroyer pushed here shares the object's index.
    untagged_destroy_.push_back(destroy_untagged);
}

void Disposable::remove_untagged(void* object) {
    untagged_.withdraw(object);
}

namespace {

Disposable& current_registry() {
    if (toDeleteAll == nullptr) toDeleteAll = new Disposable();
    return *toDeleteAll;
}

}  // namespace

void addToDelete(void* object, int tag) {
    current_registry().add(object, tag);
}

void removeFromDelete(void* object, int tag) {
    current_registry().remove(object, tag);
}

void addUntaggedToDelete(void* object, void (*destroy_untagged)(void*)) {
    current_registry().add_untagged(object, destroy_untagged);
}

void removeUntaggedFromDelete(void* object) {
    // This does not create a registry, because with none there is nothing to withdraw.
    if (toDeleteAll != nullptr) toDeleteAll->remove_untagged(object);
}

}  // namespace Morvel
