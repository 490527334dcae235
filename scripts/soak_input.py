#!/usr/bin/env python3
"""Writes the soak run's input recording: CYCLES rounds of home -> "Shooter Town" -> run off the
edge of the town and die -> replay from the finish screen -> pause and replay -> pause and go home.
Positions are in pixels of a 1280x720 window, bottom-left origin."""
import sys

CYCLE = 2100  # frames per round
SHOOTER_LEVELS = [(640, 320)]  # the home scene's buttons of the shooter levels


def click(out, frame, x, y):
    out.append(f"{frame} mouse_move {x} {y} 0 0")
    out.append(f"{frame + 2} mouse_down 0")
    out.append(f"{frame + 3} mouse_up 0")


def key(out, frame, name):
    out.append(f"{frame} key_down {name}")
    out.append(f"{frame + 1} key_up {name}")


def main():
    cycles = int(sys.argv[1])
    out = ["# korvex input recording: frame kind arguments", "# soak: every shooter level, die, replay, pause, home"]
    c = 0
    for i in range(cycles):
        x, y = SHOOTER_LEVELS[i % len(SHOOTER_LEVELS)]
        click(out, c + 10, x, y)                  # home: start the level
        out.append(f"{c + 100} key_down S")       # run backwards off the edge of the town
        out.append(f"{c + 100} key_down LeftShift")
        out.append(f"{c + 1500} key_up S")        # fallen through the floor of the world by now
        out.append(f"{c + 1500} key_up LeftShift")
        click(out, c + 1560, 640, 360)            # finish screen: replay
        key(out, c + 1700, "Escape")              # pause
        click(out, c + 1760, 640, 300)            # pause screen: replay
        key(out, c + 1900, "Escape")              # pause
        click(out, c + 1960, 640, 200)            # pause screen: home
        c += CYCLE
    print("\n".join(out))


if __name__ == "__main__":
    main()
