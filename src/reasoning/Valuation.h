// Valuation: a truth-value table from tuples of values to logic values. Rows are tuples of
// interned value ids in a hash table; indexes on bound argument positions are built when a lookup
// first needs them; content order is applied only when a caller asks for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <span>
#include <vector>

#include "model/Value.h"
#include "model/ValueIds.h"
#include "reasoning/Logic.h"

namespace Morvel {

/// How many columns a key mask (bit i for column i) can name: a lookup binds its key among the
/// first MAX_KEY_COLUMNS columns of a row and checks later ones row by row.
constexpr std::size_t MAX_KEY_COLUMNS = 32;

/// One row key as values: a value per column. The pointers are borrowed and never null.
using Tuple = std::vector<Value*>;

class Valuation {
  public:
    using RowIndex = std::uint32_t;
    static constexpr RowIndex NO_ROW = 0xffffffffu;

    Valuation() = default;
    Valuation(const Valuation& other);
    Valuation& operator=(const Valuation& other);
    Valuation(Valuation&&) noexcept = default;
    Valuation& operator=(Valuation&&) noexcept = default;
    ~Valuation();

    // ---- Operations on tuples of values.

    /// Inserts an absent tuple with the value and returns true. For a present tuple the stored
    /// value s becomes OR_RESULT(s, value), and the return says whether that is more knowledge
    /// than s. Tuples equal in content are the same row.
    bool add_element(std::span<Value* const> tuple, logic_type value);
    bool add_element(const Tuple& tuple, logic_type value) {
        return add_element(std::span<Value* const>(tuple), value);
    }
    /// The value of the row equal in content, or UNKNOWN when there is none.
    logic_type get_logic_value(const Tuple& tuple) const;
    /// Whether a row equal in content is in the table (an undecided tuple of the unknown product
    /// counts as a stored unknown row).
    bool has_row(const Tuple& tuple) const;
    /// Erases the row equal in content; false when there is none.
    bool remove_element(const Tuple& tuple);
    /// Replaces the table by its product with the values: each row (t, v) becomes the rows
    /// (t followed by x, v) for every x. An empty list leaves the table empty.
    void expand_by(const std::vector<Value*>& values);
    /// Erases every row whose tuple is inconsistent in the other valuation.
    void remove_inconsistent(const Valuation& other);
    /// A table of the same arity holding only the stored rows with the value, in their order.
    Valuation rows_with(logic_type value) const;
    /// True when every row is unknown, and for an empty table.
    bool is_all_unknown() const;
    /// The value of the first row in content order, or UNKNOWN for an empty table.
    logic_type get_first_logic_value() const;
    /// The number of rows, the undecided rows of an unknown product included.
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    /// Writes one line per row in content order, e.g. "TRUE (a (literal);b (literal);)".
    void print(std::ostream& out = std::cout) const;

    /// Calls visit(ids, value) for every row, in no particular order; ids points to arity() ids.
    template <typename Visit>
    void for_each(Visit visit) const;
    /// Calls visit(ids, value) for every row in content order (type code first, then number or
    /// text in byte order, position by position). Use it wherever the order can reach output.
    template <typename Visit>
    void for_each_ordered(Visit visit) const {
        visit_ordered([&](const ValueId* ids, logic_type value) {
            visit(ids, value);
            return false;
        });
    }
    /// Calls visit(ids, value) for every row whose value keep(value) accepts, in content order.
    /// Only those rows are sorted, and the undecided tuples only walked when keep(UNKNOWN), so
    /// it is cheap when few rows are kept.
    template <typename Keep, typename Visit>
    void for_each_ordered_if(Keep keep, Visit visit) const;
    /// Replaces every row value v by change(v). The undecided tuples of an unknown product stay
    /// undecided when change(UNKNOWN) is UNKNOWN; otherwise they are stored first.
    template <typename Change>
    void transform_values(Change change);

    // ---- Operations on tuples of ids, for joins and the rule engine.

    /// The number of columns (0 until the first row is added, unless set).
    std::size_t arity() const { return arity_; }
    void set_arity(std::size_t arity);
    /// Stored rows are numbered from 0; removed rows keep their number and read as dead.
    RowIndex row_count() const { return static_cast<RowIndex>(values_.size()); }
    const ValueId* row_ids(RowIndex row) const { return ids_.data() + std::size_t{row} * arity_; }
    /// The row's value, or DEAD for a removed row.
    int row_value(RowIndex row) const { return values_[row]; }
    static constexpr int DEAD = 0xff;
    bool row_alive(RowIndex row) const { return values_[row] != DEAD; }
    /// The stored row with these ids (alive or removed), or NO_ROW.
    RowIndex find_row(const ValueId* ids) const;
    /// Knowledge join of the value into the row with these ids (a removed row comes back);
    /// whether the table gained knowledge. row receives the row number.
    bool add_ids(const ValueId* ids, logic_type value, RowIndex* row = nullptr);
    /// Removes a stored row; false when it was removed already.
    bool remove_row(RowIndex row);
    /// Overwrites the value of an alive stored row (no knowledge join).
    void set_row_value(RowIndex row, logic_type value) { set_value(row, value); }
    /// Calls visit(row) for every alive stored row whose ids at the positions of the mask (bit i
    /// for column i, columns below 32) equal key[i]. An index on those positions is built on
    /// first use and kept up to date afterwards; a mask of every column reads the row table's own
    /// hash instead. The table must not change while a lookup on it runs (an insertion may
    /// rebuild the index being walked).
    template <typename Visit>
    void lookup(std::uint32_t mask, const ValueId* key, Visit visit) const;
    /// About how many alive rows a lookup on the mask's positions visits: the rows per distinct
    /// key of the index on those positions (built if missing).
    std::size_t rows_per_key(std::uint32_t mask) const;
    /// The number of alive rows holding a value.
    std::size_t count(logic_type value) const { return counts_[bucket(value)]; }
    std::size_t alive_rows() const { return alive_; }

    /// Records every change (insertion, change of value, removal) as its row number from now on.
    void enable_change_log() { logging_ = true; }
    std::size_t log_size() const { return log_.size(); }
    RowIndex log_at(std::size_t position) const { return log_[position]; }

    /// Makes every tuple of the product of the axes that is not stored read as a stored unknown
    /// row, without storing it. Axes hold ids in content order.
    void set_unknown_product(std::vector<std::vector<ValueId>> axes);
    bool has_unknown_product() const { return product_ != nullptr; }
    /// Drops the product: its undecided tuples no longer read as rows.
    void forget_unknown_product() { product_.reset(); }
    /// Makes the product of the other table's axes at the columns (one axis per column of this
    /// table) this table's unknown product. The axes are shared, not copied.
    void share_unknown_product(const Valuation& other, const std::vector<std::size_t>& columns);
    /// The unknown product's axis at the column (ids in content order), or null without one.
    const std::vector<ValueId>* unknown_axis(std::size_t column) const;
    /// Whether the id is on the unknown product's axis at the column.
    bool on_unknown_axis(std::size_t column, ValueId id) const;
    /// Stores the rows of the unknown product and drops the product.
    void materialize();
    /// Calls visit(ids) for every undecided tuple of the unknown product (not stored, alive or
    /// removed) whose ids at the positions of the mask equal key[i].
    void for_each_undecided(std::uint32_t mask, const ValueId* key,
                            const std::function<void(const ValueId*)>& visit) const;

  private:
    struct Index;
    struct Axis;
    struct Product;

    std::size_t hash_ids(const ValueId* ids) const;
    void grow();
    RowIndex insert_row(const ValueId* ids, logic_type value);
    void note(RowIndex row) {
        if (logging_) log_.push_back(row);
    }
    void set_value(RowIndex row, int value);
    // The ids of the tuple's values, interned when asked to, otherwise only found; false when its
    // length is not the table's or (when only finding) a value was never interned.
    bool ids_of(std::span<Value* const> tuple, std::vector<ValueId>& ids, bool intern) const;
    // Visits rows in content order until visit returns true.
    template <typename Visit>
    void visit_ordered(Visit visit) const;
    // The alive stored rows in content order.
    std::vector<RowIndex> ordered_rows() const;
    // Sorts rows into content order.
    void sort_rows(std::vector<RowIndex>& rows) const;
    // One range of ids per column, each in content order.
    using Ranges = std::vector<const std::vector<ValueId>*>;
    Ranges product_ranges() const;
    // Calls visit(ids) for every tuple of the product of the ranges that is not stored, in
    // content order, until visit returns true; whether it did.
    template <typename Visit>
    bool walk_undecided(const Ranges& ranges, Visit visit) const;
    bool in_product(const ValueId* ids) const;
    // Whether the mask binds every column: rows are distinct, so at most one row matches.
    bool covers_every_column(std::uint32_t mask) const {
        return arity_ <= 32 && mask == static_cast<std::uint32_t>((std::uint64_t{1} << arity_) - 1);
    }
    Index& index_for(std::uint32_t mask) const;
    // Files a row under its key in the index, doubling the heads table when it fills.
    void index_row(Index& index, RowIndex row) const;
    static bool same_at(const ValueId* a, const ValueId* b, std::uint32_t mask, std::size_t arity);
    static std::size_t hash_at(const ValueId* ids, std::uint32_t mask, std::size_t arity);

    std::size_t arity_ = 0;
    bool arity_set_ = false;
    std::vector<ValueId> ids_;  // row r occupies ids_[r * arity_, (r + 1) * arity_)
    // The row's value per row, DEAD when removed. A code other than the four truth values is
    // kept as it is (it prints without a label), within 0 to 254.
    std::vector<std::uint8_t> values_;
    std::vector<RowIndex> slots_;  // open addressing over rows, NO_ROW when empty
    std::size_t alive_ = 0;
    // Alive rows per truth value; codes other than the four share bucket 0.
    std::size_t counts_[INCONSISTENT + 1] = {};
    static std::size_t bucket(int code) { return code >= TRUE && code <= INCONSISTENT ? code : 0; }
    bool logging_ = false;
    std::vector<RowIndex> log_;
    std::unique_ptr<Product> product_;
    mutable std::vector<std::unique_ptr<Index>> indexes_;
};

// ---- Index on a set of positions: rows chained per distinct key.
struct Valuation::Index {
    std::uint32_t mask = 0;
    std::vector<RowIndex> heads;  // open addressing: the newest row of each key, or NO_ROW
    std::vector<RowIndex> next;   // per row: the next older row with the same key, or NO_ROW
    std::size_t keys = 0;
};

// ---- The undecided tuples of a domain product, read as unknown rows.
struct Valuation::Axis {
    std::vector<ValueId> ids;   // in content order
    std::vector<bool> members;  // indexed by id
};

// Axes never change once made, so copies of a table and answers read from it share them.
struct Valuation::Product {
    std::vector<std::shared_ptr<const Axis>> axes;
};

template <typename Visit>
bool Valuation::walk_undecided(const Ranges& ranges, Visit visit) const {
    for (const std::vector<ValueId>* range : ranges) {
        if (range->empty()) return false;
    }
    const std::size_t width = ranges.size();
    std::vector<std::size_t> at(width, 0);
    std::vector<ValueId> tuple(width);
    for (std::size_t i = 0; i < width; ++i) tuple[i] = (*ranges[i])[0];
    for (;;) {
        if (find_row(tuple.data()) == NO_ROW && visit(tuple.data())) return true;
        // The next tuple: the last position that can advance does, the ones after it restart.
        std::size_t position = width;
        for (;;) {
            if (position == 0) return false;
            --position;
            if (++at[position] < ranges[position]->size()) {
                tuple[position] = (*ranges[position])[at[position]];
                break;
            }
            at[position] = 0;
            tuple[position] = (*ranges[position])[0];
        }
    }
}

template <typename Visit>
void Valuation::for_each(Visit visit) const {
    for (RowIndex row = 0; row < row_count(); ++row) {
        if (values_[row] != DEAD) visit(row_ids(row), static_cast<logic_type>(values_[row]));
    }
    if (product_ == nullptr) return;
    walk_undecided(product_ranges(), [&visit](const ValueId* ids) {
        visit(ids, UNKNOWN);
        return false;
    });
}

template <typename Visit>
void Valuation::visit_ordered(Visit visit) const {
    const std::vector<RowIndex> rows = ordered_rows();
    const ValueIds& ids = ValueIds::instance();
    auto less = [&](const ValueId* a, const ValueId* b) {
        for (std::size_t i = 0; i < arity_; ++i) {
            const int order = ids.compare(a[i], b[i]);
            if (order != 0) return order < 0;
        }
        return false;
    };
    auto visit_row = [&](RowIndex row) {
        return visit(row_ids(row), static_cast<logic_type>(values_[row]));
    };
    std::size_t next = 0;
    if (product_ != nullptr) {
        // The product's tuples come in content order too: the two runs are merged.
        bool stopped = false;
        walk_undecided(product_ranges(), [&](const ValueId* tuple) {
            for (; next < rows.size() && less(row_ids(rows[next]), tuple); ++next) {
                if (visit_row(rows[next])) return stopped = true;
            }
            return stopped = visit(tuple, UNKNOWN);
        });
        if (stopped) return;
    }
    for (; next < rows.size(); ++next) {
        if (visit_row(rows[next])) return;
    }
}

template <typename Keep, typename Visit>
void Valuation::for_each_ordered_if(Keep keep, Visit visit) const {
    if (product_ != nullptr && keep(UNKNOWN)) {
        for_each_ordered([&](const ValueId* ids, logic_type value) {
            if (keep(value)) visit(ids, value);
        });
        return;
    }
    std::vector<RowIndex> rows;
    for (RowIndex row = 0; row < row_count(); ++row) {
        if (values_[row] != DEAD && keep(static_cast<logic_type>(values_[row])))
            rows.push_back(row);
    }
    sort_rows(rows);
    for (const RowIndex row : rows) visit(row_ids(row), static_cast<logic_type>(values_[row]));
}

template <typename Change>
void Valuation::transform_values(Change change) {
    if (change(UNKNOWN) != UNKNOWN) materialize();
    for (RowIndex row = 0; row < row_count(); ++row) {
        if (values_[row] != DEAD) set_value(row, change(static_cast<logic_type>(values_[row])));
    }
}

template <typename Visit>
void Valuation::lookup(std::uint32_t mask, const ValueId* key, Visit visit) const {
    if (values_.empty()) return;
    if (mask == 0) {
        for (RowIndex row = 0; row < row_count(); ++row) {
            if (values_[row] != DEAD) visit(row);
        }
        return;
    }
    if (covers_every_column(mask)) {
        const RowIndex row = find_row(key);
        if (row != NO_ROW && values_[row] != DEAD) visit(row);
        return;
    }
    Index& index = index_for(mask);
    const std::size_t capacity_mask = index.heads.size() - 1;
    for (std::size_t slot = hash_at(key, mask, arity_) & capacity_mask;;
         slot = (slot + 1) & capacity_mask) {
        const RowIndex head = index.heads[slot];
        if (head == NO_ROW) return;
        if (!same_at(row_ids(head), key, mask, arity_)) continue;
        for (RowIndex row = head; row != NO_ROW; row = index.next[row]) {
            if (values_[row] != DEAD) visit(row);
        }
        return;
    }
}

}  // namespace Morvel
