// The game's tuning numbers, each named once: the window, the rules, speeds, the camera and the
// bar. The content generator builds its levels against the same numbers.
#pragma once

namespace brelt {

// Window and camera: the window's size at first, and the picture the bar's layout is made for (a
// larger picture has it alike, larger; a wider one has more room at its sides).
constexpr int screenWidth = 1024;
constexpr int screenHeight = 768;
// The scene is drawn at no less than this share of the picture's size each way (the render scale).
constexpr float lowestRenderScale = 0.5f;
// The render scale the game chooses itself: in steps of this share, at most one a second, down
// when the frames of the last second took longer than the display's refresh, up when a step
// larger would still take less than this share of it. A display that does not say its refresh
// is taken to show this many frames a second.
constexpr float autoScaleStep = 0.1f;
constexpr double autoScaleSeconds = 1.0, autoScaleRoom = 0.8;
constexpr int unknownRefreshRate = 60;
constexpr float nearPlane = 0.01f, farPlane = 100.0f;
constexpr float shadowFieldOfView = 60.0f; // degrees
// The player's field of view unless the settings choose another, degrees from bottom to top.
constexpr float defaultFieldOfView = 60.0f;
constexpr int shadowMapSize = 1024;
// A sprinting frame whose view moved smears it, its scene and smear this many times smaller than
// the frame each way; a move of less than stillSmearPixels for what stands smearTestDistance
// ahead is no move.
constexpr int blurShrink = 2;
constexpr float stillSmearPixels = 0.5f, smearTestDistance = 1.0f;

// The camera's right-hand vector turns the view a quarter (as the game has always rounded it).
constexpr double quarterTurn = 1.57;

// The level file gives an enemy this far above its body's origin.
constexpr float enemyBodyBelowMark = 4.0f;

// Rules.
constexpr float winLineX = 243.0f;
constexpr float fallLimitY = -20.0f;
constexpr float darknessReach = 12.0f;
constexpr float shotCooldown = 0.5f;
// The physics world steps in fixed steps, at most this many in one frame.
constexpr double physicsStepSeconds = 1.0 / 60.0;
constexpr int physicsMostSteps = 10;
// The rules count a longer frame (a stall, a machine that slow) as this long: the game then runs
// slower instead of jumping, and the physics world loses no time (a longer frame would need more
// steps than it takes in one).
constexpr double longestFrameSeconds = physicsMostSteps * physicsStepSeconds;

// A person who has learned a level but is no machine, as both proofs play it: this long to find
// and aim at a creature, one shot in this many missing (fired again when the gun is ready), this
// long per quarter turn at a corner, and up to this share of a corridor's width off its middle.
constexpr double personAimSeconds = 1.5;
constexpr int personShotsPerMiss = 3;
constexpr double personQuarterTurnSeconds = 0.75;
constexpr double personStrayShare = 1.0 / 3.0;
// What such a person notices of a creature in sight within chasing range: one within the view's
// width (half of it either side: the default field of view on a 4:3 screen, 37.6 degrees), or one
// near enough to be heard, from any side. The person then turns to it at the corners' pace before
// the aim begins.
constexpr float personHalfViewWidth = 0.656f;
constexpr float personHearingRange = 15.0f;
// Sprinting such a level must keep the darkness this far behind (five seconds of its pace).
constexpr float raceMargin = 40.0f;

// Each shot answered: the hit on the aiming mark, a spark where a shot struck, a shot creature
// falling and fading, the screen's edge flashing at a touch; the health just lost drains away from
// the bar at this many points a second. Seconds each.
constexpr float hitMarkSeconds = 0.3f, sparkSeconds = 0.2f, fallSeconds = 1.0f, hurtFlashSeconds = 0.4f;
constexpr float healthLostDrainRate = 2.0f;
// A shot kicks the gun back for gunKickSeconds, and its muzzle flashes for muzzleFlashSeconds: a
// warm point light at the muzzle of that strength, which lights the walls around the player where
// the lamp's cone does not reach.
constexpr float gunKickSeconds = 0.15f, muzzleFlashSeconds = 0.06f;
constexpr float muzzleFlashRed = 10.0f, muzzleFlashGreen = 7.7f, muzzleFlashBlue = 4.3f;
// The flash's light fades to nothing this far from the muzzle: what lies beyond it is not shaded.
constexpr float muzzleFlashReach = 20.0f;
// The gun in the hand swings to each side once in two strides of this many units walked (a step
// at walking pace), and bobs with each.
constexpr float gunStride = 4.0f;

// The difficulties: the darkness's pace and a touch's cost, times the standard's.
struct DifficultyScale {
    float darknessPace, touchCost;
};
constexpr DifficultyScale gentleScale{0.75f, 0.5f}, standardScale{1.0f, 1.0f}, relentlessScale{1.25f, 1.5f};

// Speeds, in units a second.
constexpr float walkSpeed = 10.0f;
constexpr float sprintSpeed = 20.0f;
constexpr float darknessMovingSpeed = 8.0f;
// An enemy chases the player from this near.
constexpr float enemyChaseRange = 25.0f;
constexpr float enemySpeed = 6.0f;
// An enemy fallen this far below the level (into a pit, or pushed off the floor) is lost for good:
// the physics no longer moves it.
constexpr float enemyLostY = 5.0f * fallLimitY;
// A creature's eyes glow this colour whatever the light, faintly: enough to show one standing in
// the dark well beyond the lamp's reach.
constexpr float enemyEyeGlowRed = 0.75f, enemyEyeGlowGreen = 0.85f, enemyEyeGlowBlue = 0.3f;
// The enemy's body: an upright cylinder this wide (half) and tall (half).
constexpr float enemyHalfWidth = 1.25f, enemyHalfHeight = 2.0f;

// A creature's touch: pressed into the player this long (divided by the difficulty's touch cost)
// it costs a point. The creature is then knocked back a step, sliding over the first seconds of
// its stagger and standing for the rest (longer on an easier game: divided by the cost too), and
// the player is pushed half a step the other way. Standing still against one creature, the ten
// points last about 9 s at standard, 15 s gentle and 7 s relentless.
constexpr float touchPressSeconds = 0.1f;
constexpr float enemyStaggerSeconds = 0.5f;
constexpr float enemyKnockBackDistance = 1.5f, enemyKnockBackSeconds = 0.15f;
constexpr float playerPushDistance = 0.75f, playerPushSeconds = 0.15f;

// The player: health at the start, the capsule (its radius and the height of its middle, 10 in
// all with the eye at its centre), how far it may be pressed into a wall (a little less than the
// 0.1 a player would see), the controller's step height and the jump.
constexpr int playerStartHealth = 10;
constexpr float capsuleRadius = 1.0f, capsuleHeight = 8.0f;
constexpr float deepestIntoWall = 0.08f;
constexpr float playerStepHeight = 1.0f;
constexpr float jumpHeight = 10.0f, jumpSpeed = 15.0f;

// The flashlight's place beside and below the eye. It aims at the surface under the aiming mark
// when that is nearer than `flashlightAimNear`, along the view beyond `flashlightAimFar`.
constexpr float flashlightRight = 0.8f, flashlightBelow = 0.5f;
constexpr float flashlightAimNear = 8.0f, flashlightAimFar = 16.0f;
// Its light: white, its power and falloff exponent, and the cosines of its cone's inner (full
// light) and outer (no light) edges.
constexpr float flashlightPower = 100.0f, flashlightExponent = 10.0f;
constexpr float flashlightInnerCosine = 0.96f, flashlightOuterCosine = 0.88f;

// The darkness loop's volume: full (0.9) within 13 units, silent from 50.
constexpr float darknessLoudest = 0.9f, darknessNear = 13.0f, darknessFar = 50.0f;

// Walking and sprinting: time between footsteps, and the breathing loop's volume.
constexpr float walkFootstepInterval = 0.4f, sprintFootstepInterval = 0.2f;
constexpr float walkBreathingVolume = 0.5f, sprintBreathingVolume = 1.0f;
constexpr float footstepVolume = 0.5f;
// Sounds from a place in the level are heard from where they are (OpenAL places them about the
// listener), as loud as their distance lets them be: a creature chasing is heard fully within
// creatureHeardNear and at creatureHeardFarthest of that at its chasing range, never quieter;
// behind a wall, wallMuffleShare of that with only wallHighsKept of its high frequencies (a
// low-pass), opening up again over wallOpensSeconds once the wall is no longer between. A fall or
// a shot striking is full within pointSoundNear and falls to pointSoundFarthest at pointSoundFar.
constexpr float creatureSoundVolume = 0.8f, creatureHeardNear = 4.0f, creatureHeardFarthest = 0.3f;
constexpr float wallHighsKept = 0.1f, wallOpensSeconds = 0.25f;
// While a creature chases or the darkness is near the music ducks to musicDuckedShare (down over
// about musicDuckSeconds, back over about musicRiseSeconds) and the breathing to
// breathingUnderThreatShare, so that the threat is heard over them.
constexpr float musicDuckedShare = 0.35f, musicDuckSeconds = 0.1f, musicRiseSeconds = 0.5f;
constexpr float breathingUnderThreatShare = 0.4f;
// A creature chasing 12 units away to one side is heard in the whole mix at least this much louder
// in the ear on its side (measured by the tests on the mix).
constexpr double creatureSideHeardDb = 3.0;
// At most this many creatures are heard at once, the nearest: a crowd sounds no louder than that.
constexpr unsigned mostCreaturesHeard = 8;
constexpr float wallMuffleShare = 0.5f;
constexpr float pointSoundNear = 5.0f, pointSoundFar = 60.0f, pointSoundFarthest = 0.15f;
// Mixer channels for overlapping sounds (shots and footsteps each take a free one).
constexpr int soundChannels = 512;

// The ghost of the best run: where it was is noted this often (seconds of the rules' clock); it
// is drawn this see-through, with this pale light of its own. A corner of its way turns by more
// than `ghostCornerCosine` (the cosine of 45 degrees) over steps of `ghostCornerStep` units; the
// player passes one within `ghostCornerReach`, and how far ahead or behind shows for a while.
constexpr double ghostSampleSeconds = 0.05;
constexpr float ghostAlpha = 0.4f;
constexpr float ghostGlowRed = 0.45f, ghostGlowGreen = 0.55f, ghostGlowBlue = 0.7f;
constexpr float ghostCornerCosine = 0.7071f, ghostCornerStep = 3.0f, ghostCornerReach = 5.0f;
constexpr double ghostLeadShownSeconds = 4.0;
// The ghost is as tall as the player's capsule, so near by it would fill the view: it fades as it
// nears by the share of the view's height it stands, drawn in full up to `ghostFullViewShare` and
// not at all from `ghostGoneViewShare` (at the standard field of view, 26 and 14 units away).
constexpr float ghostHeight = capsuleHeight + 2.0f * capsuleRadius;
constexpr float ghostFullViewShare = 0.33f, ghostGoneViewShare = 0.6f;

// The bar: its width, its height before rows are added, and what each row adds.
constexpr int barWidth = 220;
constexpr int barBaseHeight = 100;
constexpr int barRowHeight = 15;
constexpr double barRefreshSeconds = 0.1;

} // namespace brelt
