#!/usr/bin/env python3
"""Start-up and peak memory of the game as whole processes, headless, beside a bare SDL program.

Processor time (user + system, from the kernel's accounting of each child) is what is compared:
the machine is shared, so wall time says more about the neighbours than about the game.

  menu   process start to the first drawn menu frame
  level  process start to the first drawn frame of level 1
each cold (an empty raster cache: every SVG is rasterised and written to the cache) and warm (the
cache of the run before), interleaved with the bare program (bench/startup/bare_sdl.cpp: the same
software renderer over a 1920x1080 surface, one frame drawn and read back) so that all of them
meet the same load. Then the peak resident memory of the menu and of levels, played with a frame
drawn every step, at 1920x1080 and 2340x1080.

Usage: bench/startup/startup.py [BUILD_DIR] [RUNS]   (default: build, 15)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def cpu_run(argv, env):
    """(processor seconds, peak resident MiB) of one run of argv."""
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"startup.py: {' '.join(argv)} failed")
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    game = os.path.join(build, "src", "app", "dezhban")
    bare = os.path.join(build, "bench", "startup", "startup_bare_sdl")
    work = tempfile.mkdtemp(prefix="dezhban-startup-")
    env = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache"), SDL_VIDEODRIVER="dummy",
               SDL_AUDIODRIVER="dummy")

    def game_argv(scene, size="1920x1080", seconds="0"):
        return [game, "--headless", "--draw-every-frame", "--seconds", seconds, "--scene", scene,
                "--size", size, "--data-dir", os.path.join(work, "data")]

    try:
        times = {}
        for _ in range(runs):
            times.setdefault("bare SDL program", []).append(cpu_run([bare], env)[0])
            for scene, name in (("0", "menu"), ("1", "level 1")):
                shutil.rmtree(env["XDG_CACHE_HOME"], ignore_errors=True)
                times.setdefault(f"{name}, cold", []).append(cpu_run(game_argv(scene), env)[0])
                times.setdefault(f"{name}, warm", []).append(cpu_run(game_argv(scene), env)[0])
        floor = statistics.median(times["bare SDL program"])
        print(f"processor time to the first drawn frame, median of {runs} interleaved runs")
        print(f"{'':24}{'ms':>10}{'x bare':>10}{'target':>10}")
        targets = {"level 1, warm": 4, "level 1, cold": 10}
        for name, values in times.items():
            ms = statistics.median(values) * 1000
            target = f"{targets[name]:.0f}" if name in targets else ""
            print(f"{name:24}{ms:10.1f}{ms / 1000 / floor:10.2f}{target:>10}")

        print("\npeak resident memory (MiB), a frame drawn every step, warm cache")
        print(f"{'':24}{'1920x1080':>12}{'2340x1080':>12}{'target':>10}")
        for scene, name, seconds, target in (("0", "menu", "3", 60), ("1", "level 1", "10", 100),
                                             ("100", "level 100", "10", 100),
                                             ("200", "level 200", "10", 100)):
            row = [cpu_run(game_argv(scene, size, seconds), env)[1]
                   for size in ("1920x1080", "2340x1080")]
            print(f"{name:24}{row[0]:12.1f}{row[1]:12.1f}{target:10}")
        print(f"{'bare SDL program':24}{cpu_run([bare], env)[1]:12.1f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
