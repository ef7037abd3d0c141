#pragma once
// What several cutscenes do with the player's fighter: the boosted take-off
// and the smoke behind its two engines. Main thread only.
class ContextScene;
class Fighter;

namespace cutscene {

// Path speed 8 and both flames at full thrust.
void boost(Fighter& fighter);
// Two puffs of smoke behind the engines, by the fighter's position and
// heading, put first among the scene's children so everything else is drawn
// over them.
void engineSmoke(ContextScene& scene, const Fighter& fighter);

} // namespace cutscene
