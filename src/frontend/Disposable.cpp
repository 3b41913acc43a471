// The parse-object registry: records what grammar actions build and frees it after a syntax error.
#include "frontend/Disposable.h"

#include <algorithm>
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
Disposable* toDeleteAll = nullptr;

namespace {

bool tracing() {
    return is_debug_enabled(DEBUG_DISPOSABLE);
}

const char* tag_name(int tag) {
    return tag >= PROGRAM && tag <= EXPRESSION ? Disposable::names[tag] : "?";
}

// Destroys one registered object as its tag says; false for a tag outside the table.
bool destroy(void* object, int tag) {
    switch (tag) {
        case PROGRAM:
            delete static_cast<Program*>(object);
            return true;
        case MODULE_LOCAL_VECTOR:
            delete static_cast<std::vector<ModuleGeneric*>*>(object);
            return true;
        case MODULE_LOCAL:
        case MODULE_GROUP:
        case MODULE_BELIEF:
        case MODULE_ACTION:
        case MODULE_PROBLEM:
            delete static_cast<ModuleGeneric*>(object);
            return true;
        case MEMBERS_VECTOR:
            delete static_cast<std::vector<std::string>*>(object);
            return true;
        case DOMAIN_VECTOR:
            delete static_cast<std::vector<Domain*>*>(object);
            return true;
        case DOMAIN_suf:
            delete static_cast<Domain*>(object);
            return true;
        case RELATION_VECTOR:
            delete static_cast<std::vector<Relation*>*>(object);
            return true;
        case RELATION:
            delete static_cast<Relation*>(object);
            return true;
        case RULE_VECTOR:
            delete static_cast<std::vector<Rule*>*>(object);
            return true;
        case RULE:
            delete static_cast<Rule*>(object);
            return true;
        case FACT_VECTOR:
            delete static_cast<std::vector<Fact*>*>(object);
            return true;
        case FACT:
            delete static_cast<Fact*>(object);
            return true;
        case FACT_VECTOR_VECTOR:
            delete static_cast<std::vector<std::vector<Fact*>*>*>(object);
            return true;
        case VALUE_VECTOR:
            delete static_cast<std::vector<Value*>*>(object);
            return true;
        case VALUE:
            delete static_cast<Value*>(object);
            return true;
        case CONSTRAINTS:
            delete static_cast<Constraints*>(object);
            return true;
        case CONSTRAINT_ENTRY:
            delete static_cast<ConstraintEntry*>(object);
            return true;
        case QUANTIFIER_ENTRY:
            delete static_cast<QuantifierEntry*>(object);
            return true;
        case QUANTIFIERS_VECTOR:
            delete static_cast<std::vector<QuantifierEntry*>*>(object);
            return true;
        case CONSTRAINT_ENTRY_VECTOR:
            delete static_cast<std::vector<ConstraintEntry*>*>(object);
            return true;
        case EXPRESSION_VECTOR:
            delete static_cast<std::vector<Expression*>*>(object);
            return true;
        case EXPRESSION:
            delete static_cast<Expression*>(object);
            return true;
        default:
            return false;
    }
}

}  // namespace

Disposable::Disposable() {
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
    previous.push_back(latest.find(object));
    latest.set(object, index);
}

bool Disposable::Entries::withdraw(const void* object) {
    if (!indexed) {
        indexed = true;
        previous.assign(objects.size(), PointerIndex::NONE);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (objects[i] == WITHDRAWN) continue;
            previous[i] = latest.find(objects[i]);
            latest.set(objects[i], i);
        }
    }
    std::size_t index = latest.find(object);
    if (index == PointerIndex::NONE) return false;
    for (; index != PointerIndex::NONE; index = previous[index]) objects[index] = WITHDRAWN;
    latest.erase(object);
    return true;
}

void Disposable::Entries::clear() {
    objects.clear();
    indexed = false;
    previous.clear();
    latest.clear();
}

void Disposable::add(void* object, int tag) {
    if (tracing()) std::cout << "Adding type " << tag_name(tag) << "\n";
    lists_[tag].add(object);
}

void Disposable::remove(void* object, int tag) {
    if (tracing()) std::cout << "Removing type " << tag_name(tag) << "\n";
    auto found = lists_.find(tag);
    assert(found != lists_.end() && "removal under a tag that was never used");
    if (found == lists_.end()) return;
    found->second.withdraw(object);
}

void Disposable::clear() {
    errorMode = true;
    for (auto& [tag, entries] : lists_) {
        for (void* object : entries.objects) {
            if (object == WITHDRAWN) continue;
            if (tag < PROGRAM || tag > EXPRESSION) {
                std::cout << "Error while deleting objects: unknown object!\n";
                continue;
            }
            if (tracing()) std::cout << "DELETE " << names[tag] << "(" << object << ")\n";
            if (object != nullptr) destroy(object, tag);
        }
        entries.clear();
    }
    lists_.clear();
    for (std::size_t i = 0; i < untagged_.objects.size(); ++i) {
        if (untagged_.objects[i] != WITHDRAWN) untagged_destroy_[i](untagged_.objects[i]);
    }
    untagged_.clear();
    untagged_destroy_.clear();
    errorMode = false;
}

void Disposable::add_untagged(void* object, void (*destroy_untagged)(void*)) {
    untagged_.add(object);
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
    if (toDeleteAll != nullptr) toDeleteAll->remove_untagged(object);
}

}  // namespace Morvel
