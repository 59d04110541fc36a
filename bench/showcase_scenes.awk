# The showcase's scenes by pattern (3.84 s each), as its script wires them:
# scene(demoTime) names the scene a frame belongs to. Shared by the timing
# scripts of bench/ (awk -f bench/showcase_scenes.awk -f ...).
function scene(t,   p) {
  p = int(t / 3.84)
  if (p <= 1) return "1 voxel fog + logo"
  if (p <= 3) return "2 voxel tunnel + lightning"
  if (p <= 5) return "3 grid tunnel + flash + blur"
  if (p <= 7) return "4 ball + 3D swarm"
  if (p <= 9) return "5 walls + animator + fader"
  if (p <= 11) return "6 twist + sparks + lens"
  if (p <= 13) return "7 ripple + melt + smear"
  if (p <= 15) return "8a knot with streaks"
  if (p <= 17) return "8b torus + sphere"
  if (p <= 19) return "9 explosion"
  if (p <= 21) return "10 wave + jitter"
  if (p <= 23) return "11 stars + streaks + fade"
  return "end"
}
