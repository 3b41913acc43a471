// StackElem: one element of the stack on which a composite action's body is executed, and the
// snapshots of worlds that the planner takes and puts back.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "model/Fact.h"
#include "reasoning/Database.h"

namespace Morvel {

class Expression;
class ModuleGeneric;

// Scoped: the parse-object registry has a tag of the same name.
enum class TagType { START_PARALLEL = 0, RESET_ENV_PARALLEL = 1, END_PARALLEL = 2, EXPRESSION = 3 };

struct StackElem {
    /// A flow element (START_PARALLEL or END_PARALLEL).
    StackElem(TagType tag, std::string name, int level);
    /// An expression element executed under the bindings.
    StackElem(TagType tag, const Expression* expression, std::shared_ptr<Bindings> bindings,
              std::string name, int level);
    /// The reset element of a parallel composition, pointing to its end element.
    StackElem(TagType tag, StackElem* partner, std::string name, int level);

    /// The tag's name for flow elements, the printed expression otherwise.
    std::string print() const;

    const Expression* expression = nullptr;  // borrowed: the action's body
    TagType tag;
    StackElem* partner = nullptr;  // the end element of a reset element (kept alive by the stack)
    std::shared_ptr<Database> first_add;     // end element: the first branch's additions
    std::shared_ptr<Database> first_remove;  // end element: the first branch's removals
    std::shared_ptr<Database> saved_add;     // parallel elements: the world before the branches
    std::shared_ptr<Database> saved_remove;
    int level;
    bool parallel_branch = false;
    std::string name;
    std::shared_ptr<Bindings> bindings;
};

/// An independent copy of a database's relations and tuples.
Database copy_database(const Database& database);

/// What a planner changes in a world: its add and remove databases and its model. Taking one
/// copies the two databases, whose size is what actions have changed so far; the model is shared
/// with the world until the world reasons again, which builds new tables.
class WorldSnapshot {
  public:
    explicit WorldSnapshot(ModuleGeneric* world);
    /// Puts the world back as it was when the snapshot was taken; the snapshot stays usable.
    void restore() const;

  private:
    ModuleGeneric* world_;  // borrowed
    Database add_;
    Database remove_;
    Database model_;
    bool has_model_;
};

}  // namespace Morvel
