#!/usr/bin/env python3
"""Writes one benchmark workload at one size into a folder.

Usage: bench/gen.py WORKLOAD N DIR

Files written into DIR:
  prog.vsk  the Vesk program (one module m)
  cmd       the Vesk session: import prog.vsk, one query, exit
  whole     the same session with "modules." before the query, which computes the whole model
  count     a Vesk session listing every tuple of the relations rules derive (run.sh --whole
            counts its answers to give the peak memory per derived tuple)
  prog.lp   the same facts and rules for clingo; shows only the query's answers
  prog.pl   the same for SWI-Prolog with tabling; prints the query's answers and halts

Every peer program prints one answer per atom (clingo) or per line (SWI-Prolog), so that the
runner can count answers. Random workloads use a seed derived from the workload and N, so a
given workload and size always yields the same program.

Workloads: tc-chain, tc-random, samegen, conflict, facts, wide4, group3, belief2, plan (see
bench/README.md). group3, belief2 and plan write no peer programs.
"""

import os
import random
import sys

WORKLOADS = ("tc-chain", "tc-random", "samegen", "conflict", "facts", "wide4", "group3", "belief2",
             "plan")


class Out:
    """Collects the four files of one workload."""

    def __init__(self):
        self.vsk = []
        self.lp = []
        self.pl = []
        self.query = ""
        self.derived = []  # a query listing each relation rules derive, e.g. "m.path(X, Y)."

    def write(self, folder):
        os.makedirs(folder, exist_ok=True)
        prog = os.path.abspath(os.path.join(folder, "prog.vsk"))
        for name, lines in (("prog.vsk", self.vsk), ("prog.lp", self.lp), ("prog.pl", self.pl)):
            with open(os.path.join(folder, name), "w") as f:
                f.write("\n".join(lines))
                f.write("\n")
        sessions = (("cmd", [self.query]), ("whole", ["modules.", self.query]),
                    ("count", self.derived))
        for name, commands in sessions:
            with open(os.path.join(folder, name), "w") as f:
                f.write('import "%s".\n%s\nexit.\n' % (prog, "\n".join(commands)))


def vsk_module(out, domains, relations, rules, facts):
    out.vsk.append("module m:")
    out.vsk.append("  domains:")
    out.vsk.extend("    literal %s." % d for d in domains)
    out.vsk.append("  relations:")
    out.vsk.extend("    %s." % r for r in relations)
    if rules:
        out.vsk.append("  rules:")
        out.vsk.extend("    %s." % r for r in rules)
    out.vsk.append("  facts:")
    out.vsk.extend("    %s." % f for f in facts)
    out.vsk.append("end.")


def pl_main(out, tabled, goal, answer):
    """Prolog header lines: tabling, the query printed one answer a line, halting."""
    out.pl.insert(0, ":- initialization(main, main).")
    for t in tabled:
        out.pl.insert(0, ":- table %s." % t)
    out.pl.append("main :- forall(%s, (write(%s), nl))." % (goal, answer))


def random_graph(rng, n):
    """One random out-edge per node (never to itself) plus n more distinct random edges."""
    edges = []
    seen = set()
    for i in range(n):
        j = rng.randrange(n - 1)
        if j >= i:
            j += 1
        edges.append((i, j))
        seen.add((i, j))
    # A small graph may have fewer than n more possible edges.
    wanted = min(n, n * (n - 1) - len(seen))
    extra = 0
    while extra < wanted:
        i, j = rng.randrange(n), rng.randrange(n)
        if i != j and (i, j) not in seen:
            seen.add((i, j))
            edges.append((i, j))
            extra += 1
    return edges


def transitive_closure(out, n, edges):
    facts = ["edge(n%d, n%d)" % e for e in edges]
    vsk_module(out, ["node"], ["edge(node, node)", "path(node, node)"],
               ["path(X, Y) :- edge(X, Y) | edge(X, Z), path(Z, Y)"], facts)
    out.query = "m.path(n0, X)."
    out.derived = ["m.path(X, Y)."]
    rules = ["path(X, Y) :- edge(X, Y).", "path(X, Y) :- edge(X, Z), path(Z, Y)."]
    out.lp.extend(f + "." for f in facts)
    out.lp.extend(rules)
    out.lp.append("answer(X) :- path(n0, X).")
    out.lp.append("#show answer/1.")
    out.pl.extend(f.replace(" ", "") + "." for f in facts)
    out.pl.extend(rules)
    pl_main(out, ["path/2"], "path(n0, X)", "X")


def gen_tc_chain(out, n, rng):
    transitive_closure(out, n, [(i, i + 1) for i in range(n - 1)])


def gen_tc_random(out, n, rng):
    transitive_closure(out, n, random_graph(rng, n))


def gen_samegen(out, n, rng):
    pars = [(i, rng.randrange(i)) for i in range(1, n)]
    facts = ["par(n%d, n%d)" % p for p in pars]
    vsk_module(out, ["node"], ["par(node, node)", "sg(node, node)"],
               ["sg(X, Y) :- par(X, P), par(Y, P) | par(X, P), par(Y, Q), sg(P, Q)"], facts)
    last = "n%d" % (n - 1)
    out.query = "m.sg(%s, X)." % last
    out.derived = ["m.sg(X, Y)."]
    rules = ["sg(X, Y) :- par(X, P), par(Y, P).",
             "sg(X, Y) :- par(X, P), par(Y, Q), sg(P, Q)."]
    out.lp.extend(f + "." for f in facts)
    out.lp.extend(rules)
    out.lp.append("answer(X) :- sg(%s, X)." % last)
    out.lp.append("#show answer/1.")
    out.pl.extend(f.replace(" ", "") + "." for f in facts)
    out.pl.extend(rules)
    pl_main(out, ["sg/2"], "sg(%s, X)" % last, "X")


def gen_conflict(out, n, rng):
    # Two sources, a and b, each say of every person that they are good or not good. About
    # 10 % of the people get contradicting claims, about 10 % are called not good by both, the
    # rest good by both; p0 is always good, so the query starts from a trusted person.
    claims = []  # (source, person, positive)
    for i in range(n):
        r = rng.random() if i else 1.0
        if r < 0.1:
            pos_a = rng.random() < 0.5
            claims += [("a", i, pos_a), ("b", i, not pos_a)]
        elif r < 0.2:
            claims += [("a", i, False), ("b", i, False)]
        else:
            claims += [("a", i, True), ("b", i, True)]
    # p0 also vouches for three more people, so that the query does not end at one untrusted
    # person.
    vouches = random_graph(rng, n)
    ends = [j for j in range(1, n) if (0, j) not in set(vouches)]
    vouches += [(0, j) for j in rng.sample(ends, min(3, len(ends)))]
    # p0's own vouches are never denied, so that the query has true answers to find.
    denied = [e for e in vouches if e[0] != 0 and rng.random() < 0.1]

    facts = []
    for s, i, pos in claims:
        facts.append("%ssays(%s, p%d)" % ("" if pos else "-", s, i))
    facts += ["vouches(p%d, p%d)" % e for e in vouches]
    facts += ["-vouches(p%d, p%d)" % e for e in denied]
    vsk_module(out, ["source", "person"],
               ["says(source, person)", "good(person)", "trusted(person)",
                "vouches(person, person)", "reach(person, person)"],
               ["good(X) :- says(S, X)",
                "-good(X) :- -says(S, X)",
                "trusted(X) :- good(X)",
                "-trusted(X) :- -good(X)",
                "reach(X, Y) :- vouches(X, Y), trusted(X) | "
                "reach(X, Z), vouches(Z, Y), trusted(Z)"],
               facts)
    out.query = "m.reach(p0, X)."
    out.derived = ["m.good(X).", "m.trusted(X).", "m.reach(X, Y)."]

    # Peers: plain Datalog where each relation r has r (stated or derived true) and r_not
    # (stated or derived false). reach holds the tuples with any support, reach_ok those with
    # support from tuples that are not contradicted; an answer of the first kind only is
    # inconsistent, as in Vesk.
    peer_facts = []
    for s, i, pos in claims:
        peer_facts.append("%s(%s,p%d)" % ("says" if pos else "says_not", s, i))
    peer_facts += ["vouches(p%d,p%d)" % e for e in vouches]
    peer_facts += ["vouches_not(p%d,p%d)" % e for e in denied]
    common = ["good(X) :- says(_, X).",
              "good_not(X) :- says_not(_, X).",
              "trusted(X) :- good(X).",
              "trusted_not(X) :- good_not(X).",
              "reach(X, Y) :- vouches(X, Y), trusted(X).",
              "reach(X, Y) :- reach(X, Z), vouches(Z, Y), trusted(Z).",
              "reach_ok(X, Y) :- vouches_ok(X, Y), trusted_ok(X).",
              "reach_ok(X, Y) :- reach_ok(X, Z), vouches_ok(Z, Y), trusted_ok(Z)."]
    out.lp.extend(f + "." for f in peer_facts)
    out.lp.append("#defined says_not/2. #defined vouches_not/2.")
    out.lp.extend(common)
    out.lp += ["trusted_ok(X) :- trusted(X), not trusted_not(X).",
               "vouches_ok(X, Y) :- vouches(X, Y), not vouches_not(X, Y).",
               "answer(X, true) :- reach_ok(p0, X).",
               "answer(X, inconsistent) :- reach(p0, X), not reach_ok(p0, X).",
               "#show answer/2."]
    out.pl.append(":- dynamic says_not/2, vouches_not/2.")
    out.pl.append(":- discontiguous says/2, says_not/2, vouches/2, vouches_not/2.")
    out.pl.extend(f + "." for f in peer_facts)
    out.pl.extend(common)
    out.pl += ["trusted_ok(X) :- trusted(X), \\+ trusted_not(X).",
               "vouches_ok(X, Y) :- vouches(X, Y), \\+ vouches_not(X, Y).",
               "answer(X, true) :- reach_ok(p0, X).",
               "answer(X, inconsistent) :- reach(p0, X), \\+ reach_ok(p0, X)."]
    pl_main(out, ["good/1", "good_not/1", "trusted/1", "trusted_not/1", "trusted_ok/1",
                  "reach/2", "reach_ok/2"],
            "answer(X, V)", "X-V")


def gen_facts(out, n, rng):
    # n facts of one unary relation; the query asks for the last one.
    facts = ["p(c%d)" % i for i in range(n)]
    vsk_module(out, ["item"], ["p(item)"], [], facts)
    out.query = "m.p(c%d)." % (n - 1)
    out.lp.extend(f + "." for f in facts)
    out.lp.append("answer :- p(c%d)." % (n - 1))
    out.lp.append("#show answer/0.")
    out.pl.extend(f + "." for f in facts)
    pl_main(out, [], "p(c%d)" % (n - 1), "true")


def gen_wide4(out, n, rng):
    # A domain of n constants (brought in by the unary relation thing) and a relation of four
    # parameters over it with five facts; the query asks for one stated tuple. The product of
    # the domain with itself four times (n^4 tuples) is what an engine must not materialise.
    facts = ["thing(c%d)" % i for i in range(n)]
    wide = [tuple(rng.randrange(n) for _ in range(4)) for _ in range(5)]
    facts += ["w(c%d, c%d, c%d, c%d)" % t for t in wide]
    vsk_module(out, ["d"], ["thing(d)", "w(d, d, d, d)"], [], facts)
    q = "w(c%d, c%d, c%d, c%d)" % wide[0]
    out.query = "m.%s." % q
    out.lp.extend(f + "." for f in facts)
    out.lp.append("answer :- %s." % q)
    out.lp.append("#show answer/0.")
    out.pl.extend(f.replace(" ", "") + "." for f in facts)
    pl_main(out, [], q.replace(" ", ""), "true")


def member_modules(out, count, n, rng):
    # count modules w1..w<count>, each saying of every constant c_i of its domain of n that
    # p(c_i) holds (60 %), does not hold (20 %) or nothing (20 %); all know every constant.
    names = []
    for k in range(1, count + 1):
        name = "w%d" % k
        names.append(name)
        out.vsk += ["module %s:" % name, "  domains:", "    literal item.", "  relations:",
                    "    p(item).", "    known(item).", "  facts:"]
        for i in range(n):
            out.vsk.append("    known(c%d)." % i)
            roll = rng.random()
            if roll < 0.6:
                out.vsk.append("    p(c%d)." % i)
            elif roll < 0.8:
                out.vsk.append("    -p(c%d)." % i)
        out.vsk.append("end.")
    return names


def gen_group3(out, n, rng):
    # A group of three members voting by majority over every constant.
    names = member_modules(out, 3, n, rng)
    out.vsk += ["group g:", "  domains:", "    literal item.", "  relations:", "    p(item).",
                "  true_when: #true >= 2", "  false_when: #false >= 2 | #unknown >= 2",
                "  members:"]
    out.vsk += ["    %s." % name for name in names]
    out.vsk.append("end.")
    out.query = "g.p(X)."


def gen_belief2(out, n, rng):
    # A belief over two worlds, with a hard constraint that every constant is known.
    names = member_modules(out, 2, n, rng)
    out.vsk += ["beliefs b:", "  constraints:", "    rigid:",
                "      forall X:item (known(X)).", "  worlds:"]
    out.vsk += ["    %s." % name for name in names]
    out.vsk.append("end.")
    out.query = "b.p(X)."


def gen_plan(out, n, rng):
    # A line of n places with roads both ways and the rule-derived closure of what is connected
    # (about n*n tuples); a truck drives from p0 to p8, so the plan has 8 steps and the search
    # explores every detour that fits in them.
    out.vsk += ["module city:", "  domains:", "    literal place.", "  relations:",
                "    road(place, place).", "    connected(place, place).", "    at(place).",
                "  rules:",
                "    connected(X, Y) :- road(X, Y) | road(X, Z), connected(Z, Y).",
                "  facts:", "    at(p0)."]
    for i in range(n - 1):
        out.vsk += ["    road(p%d, p%d)." % (i, i + 1), "    road(p%d, p%d)." % (i + 1, i)]
    out.vsk.append("end.")
    out.vsk += ["beliefs world:", "  worlds:", "    city.", "end."]
    out.vsk += ["action drive(From, To):", "  preconditions:",
                "    at(From) & road(From, To) & connected(To, p8).", "  add:", "    at(To).",
                "  remove:", "    at(From).", "end."]
    out.vsk += ["problem trip:", "  beliefs: world.", "  actions: drive.", "  goal: at(p8)",
                "  max_depth: 8", "  heuristics: none.", "end."]
    out.query = "execute trip."


def main(argv):
    if len(argv) != 4 or argv[1] not in WORKLOADS:
        sys.stderr.write("usage: gen.py {%s} N DIR\n" % "|".join(WORKLOADS))
        return 2
    workload, n, folder = argv[1], int(argv[2]), argv[3]
    if n < 2:
        sys.stderr.write("gen.py: N must be at least 2\n")
        return 2
    rng = random.Random(1000003 * (WORKLOADS.index(workload) + 1) + n)
    out = Out()
    globals()["gen_" + workload.replace("-", "_")](out, n, rng)
    out.write(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
