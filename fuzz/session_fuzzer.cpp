// Fuzz target: a whole session of a fresh interpreter. The input is what is typed, one command per
// line; the loop reads it exactly as it reads standard input, so an unterminated last line is not
// run and "exit." ends the session. The working directory holds a small program, "lib.vsk", with
// one declaration of every kind, for the session to import, query, print and plan with.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzProcess.h"
#include "shell/Application.h"

namespace {

const char* const LIBRARY_PROGRAM = R"(// A module with rules, a group, a belief, actions and a problem.
module town:
  domains:
    literal place.
    literal thing.
  relations:
    road(place, place, integer).
    near(place, place).
    at(thing, place).
    loaded(thing).
  rules:
    near(X, Y) :- road(X, Y, D), math.le(D, 10) | near(Y, X).
  facts:
    road(depot, market, 5).
    road(market, harbour, 20).
    at(truck, depot).
    at(parcel, market).
    -road(harbour, depot, 1).
end.

module rival:
  domains:
    literal place.
    literal thing.
  relations:
    at(thing, place).
  facts:
    at(truck, harbour).
    -at(parcel, market).
end.

group both:
  relations:
    at(literal, literal).
  true_when: #true >= 2
  false_when: #false > 0 | #all < 2
  members:
    town.
    rival.
end.

beliefs city:
  constraints:
    rigid:
      road(depot, market, 5).
  worlds:
    town.
end.

action drive(From, To):
  preconditions:
    at(truck, From), road(From, To, D).
  add:
    at(truck, To).
  remove:
    at(truck, From).
end.

action load(Where):
  preconditions:
    at(truck, Where), at(parcel, Where).
  add:
    loaded(parcel).
  remove:
    at(parcel, Where).
end.

action tour(From, To):
  preconditions:
    at(truck, From), road(From, To, D).
  composite:
    drive(From, To) ; load(To) || drive(To, From)
end.

problem deliver:
  beliefs:
    city.
  actions:
    drive.
    load.
    tour.
  goal:
    loaded(parcel)
  max_depth:
    3
  heuristics:
    composite_first.
end.
)";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Morvel::fuzzing::prepare_process(argc, argv);
    Morvel::fuzzing::write_scratch_file("lib.vsk", LIBRARY_PROGRAM);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Morvel::fuzzing::InScratchDirectory here;
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    Morvel::Application application(&lines);
    application.start();
    return 0;
}
