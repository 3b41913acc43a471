// Operations on fact databases (adding, merging, removing, reading, matching a literal, taking a
// snapshot) and the binding of argument lists to tuples that matching and substitution rest on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/Fact.h"
#include "reasoning/Database.h"
#include "reasoning/Logic.h"
#include "reasoning/Valuation.h"

namespace Morvel {

class Result;

/// An independent copy of a database: the same relation names, tuples and values in tables of
/// its own, so that later changes on either side stay invisible to the other.
struct Snapshot {
    Database database;
};

/// Adds the fact's argument tuple to the relation the fact names with the value (knowledge join
/// with a stored value); a relation not yet present gets a new empty table first. The tuple points
/// to the fact's argument values.
void add_to_database(Database* database, const Fact* fact, logic_type value);
/// Merges every tuple of every relation of the source into the target by knowledge join, creating
/// missing relations. The added tuples point to the source's values.
void add_to_database(const Database* source, Database* target);
/// Erases the tuple equal in content to the fact's arguments; nothing when the relation is absent.
void remove_from_database(Database* database, const Fact* fact);
/// The stored value of the tuple, or UNKNOWN when the relation or the tuple is absent (also for a
/// null database).
logic_type value_in_database(const Database* database, const std::string& relation,
                             const Tuple& tuple);
/// Matches the literal's arguments against every tuple of its relation and adds a row per match
/// to the result, which the caller has made over the literal's variable names: the values bound
/// to those names, with the tuple's value, or UNKNOWN when the substituted literal matches a tuple
/// of the same relation in the remove database (null: no masking). Returns whether any tuple
/// matched, masked or not. A relation missing from the database throws "Relation <name> not found
/// in database.\n" when must_exist is set and otherwise matches nothing. The sign and set of the
/// literal are not applied. With undecided_as_product, the undecided tuples of the relation's
/// unknown product that match go into the result as a product (Result::set_undecided) wherever
/// they form one, instead of one row each; the result must not hold rows of its own yet.
bool ask_for_fact_in_database(const Database* database, const Fact* fact, Result& result,
                              const Database* remove_database, bool must_exist,
                              bool undecided_as_product = false);
/// An independent copy of the database.
std::unique_ptr<Snapshot> make_snapshot(const Database* database);

/// Matches a pattern of constants and variables against a tuple of values, position by position:
/// a constant must equal the value, an unbound variable is bound to it, a bound variable must
/// equal its binding. False for lists of different length or at the first inequality (bindings
/// made until then stay); true otherwise.
bool bind_variables(const std::vector<Value*>& pattern, const std::vector<Value*>& values,
                    Bindings& bindings);
/// The arguments with every bound variable replaced by its bound value (the same pointer); every
/// other argument is kept as it is.
std::vector<Value*> apply_bind(const std::vector<Value*>& arguments, const Bindings& bindings);

}  // namespace Morvel
