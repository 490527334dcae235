#!/usr/bin/env python3
"""Writes the soak run's input recording: CYCLES rounds, each of which goes from the home scene
through the menus into one shooter level (the three in turn), runs off the edge of the town and
dies, replays from the finish screen, pauses and replays, pauses and goes home.
Positions are in pixels of a 1280x720 window, bottom-left origin."""
import sys

CYCLE = 3200  # frames per round
LEVELS = 3  # the places the shooter menu offers, reached by its "next" arrow
TOUCH_LEVEL = 2  # the touch town pauses by its on-screen button, not by Escape


def click(out, frame, x, y):
    out.append(f"{frame} mouse_move {x} {y} 0 0")
    out.append(f"{frame + 2} mouse_down 0")
    out.append(f"{frame + 3} mouse_up 0")


def key(out, frame, name):
    out.append(f"{frame} key_down {name}")
    out.append(f"{frame + 1} key_up {name}")


def pause(out, frame, level):
    if level == TOUCH_LEVEL:
        click(out, frame, 990, 646)
    else:
        key(out, frame, "Escape")


def main():
    cycles = int(sys.argv[1])
    out = ["# korvex input recording: frame kind arguments",
           "# soak: every shooter level in turn; die, replay, pause and replay, pause and go home"]
    c = 0
    for i in range(cycles):
        level = i % LEVELS
        click(out, c + 10, 200, 420)              # home: Play
        click(out, c + 60, 760, 430)              # play menu: Shooter
        click(out, c + 320, 640, 370)             # shooter menu: Play
        click(out, c + 420, 810, 70)              # gun choice: Play
        for k in range(level):
            click(out, c + 500 + 30 * k, 950, 410)  # place choice: next
        click(out, c + 600, 810, 135)             # place choice: Play
        out.append(f"{c + 800} key_down S")       # run backwards off the edge of the town
        out.append(f"{c + 800} key_down LeftShift")
        out.append(f"{c + 2200} key_up S")        # fallen through the floor of the world by now
        out.append(f"{c + 2200} key_up LeftShift")
        click(out, c + 2260, 640, 360)            # finish screen: Replay
        pause(out, c + 2600, level)
        click(out, c + 2660, 640, 300)            # pause screen: Replay
        pause(out, c + 2900, level)
        click(out, c + 2960, 640, 200)            # pause screen: Home
        c += CYCLE
    print("\n".join(out))


if __name__ == "__main__":
    main()
