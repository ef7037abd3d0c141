#pragma once
// What each wave brings when the director spawns it: one row per wave of
// the game (system 0..10, stage 0..9), naming the kind of spawn, how many it
// makes and the egg rate it gives them. Each kind of row has one spawner,
// which makes its enemies and appends them to the play context's enemy list
// in the order they are made; the random numbers of a spawner are drawn in a
// fixed order, so a seed replays a wave exactly. The bonus wave refuses its
// saucer after a bomb in the system: it spawns nothing and ends a second
// after it starts. Main thread only.
class ContextGame;

enum class SpawnKind {
    PATH_ROW,        // wandering vorlacks that drop into a row
    FORMATION,       // 40 formation vorlacks in one of five entry patterns
    UMBRELLAS,       // paratroopers, in the shape of the stage
    GROUPS_360,      // groups of Vorlack360 that meet and fall through
    BIG_EGGS,        // big eggs falling from above
    ZIGZAG_360,      // Vorlack360 one after the other down a zigzag
    ANGRY,           // angry vorlacks arriving at the shape of the stage
    CROSSING_360,    // Vorlack360 crossing the upper field and leaving
    TERMINATORS_360, // Vorlack360 dropping in to chase the ships
    SERGEANTS,       // the last wave of systems 0, 2, 4 and 8
    BOSSES,          // the last wave of systems 1, 7 and 9
    // Rocks, the saucer and the mother egg.
    ASTEROID_BELT,
    METEOR_SHOWER,
    BOUNCING_ROCK,
    BONUS_SAUCER,
    MOTHER_EGG,
};

struct SpawnRow {
    int system;
    int stage;
    SpawnKind kind;
    // Enemies the row makes; for GROUPS_360 the number of groups.
    int count;
    // Egg rate given to what it makes; 0 leaves each kind's own.
    int eggRate;
};

class SpawnPlan {
public:
    static constexpr int SYSTEMS = 11;
    static constexpr int STAGES = 10;

    // The row of the wave; system and stage outside the plan are fatal.
    static const SpawnRow& row(int system, int stage);
    // Spawns the play context's current wave.
    static void spawn(ContextGame& game);
};
