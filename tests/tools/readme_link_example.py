#!/usr/bin/env python3
"""Builds the README's example of a program that links the crash reporter, exactly as the README gives it (its
CMake and C++ blocks, taken from the README itself), in a project outside this one that pulls this one in with
add_subdirectory, the ordinary way (no build type, every target); crashes it without a display and checks what its
user is promised: the exit code of a SIGSEGV, the report on standard output and in the report file its settings name,
and a trace that names the crashing line through the debug map the build embedded.

The example is built twice: on this machine, and configured as on one without Qt and ICU, which the crash reporter
does not need; neither build may look for them or build anything of this project but the reporter and its map step.
A second program of the example, compiled without line tables, links with one warning from the map step and its
trace still names the crashing function, without a line."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def example_blocks(readme):
    blocks = dict(re.findall(r"```(cmake|cpp)\n(.*?)```", readme, re.S))
    if "cmake" not in blocks or "cpp" not in blocks:
        fail("the README holds no cmake and cpp example blocks")
    return blocks["cmake"], blocks["cpp"]


# The test's own addition to the example project: a second program, compiled without line tables (-g0), that crashes
# in a function of its own. The symbol table still names the function, and files it under its source file.
NOLINES_CMAKE = """
# Not the README's: a program compiled without line tables.
add_executable(hello_nolines hello_nolines.cpp)
target_link_libraries(hello_nolines PRIVATE kroexcept kroexcept_install)
target_compile_options(hello_nolines PRIVATE -g0 -fno-omit-frame-pointer)
kroexcept_settings(hello_nolines BugReportFile "%s" AutoSave true)
kro_embed_debug_map(hello_nolines)
"""
NOLINES_CPP = """// Compiled without line tables: the report names Crash and main, and no line.
static void Crash() {
    volatile int* Nowhere = nullptr;
    *Nowhere = 1;
}

int main() {
    Crash();
}
"""
# What of this project a program that carries the reporter does not need; its build folders must not come up.
NOT_NEEDED = ["datamodel", "editor", "worldbuilder", "tests", "fuzz", "bench", "tools/kromap", "tools/pyxworld"]


def run_crash(program, work, report_file):
    """Runs the program without a display; its exit, its output and the report file it wrote."""
    if os.path.exists(report_file):
        os.remove(report_file)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    run = subprocess.run([program], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, cwd=work,
                         timeout=120, text=True, errors="replace")
    name = os.path.basename(program)
    if run.returncode != 128 + 11:
        fail("%s ended with %d, not 139 (128 + SIGSEGV):\n%s" % (name, run.returncode, run.stdout[-3000:]))
    if "Access violation" not in run.stdout or "main thread" not in run.stdout:
        fail("%s wrote no report on standard output:\n%s" % (name, run.stdout[-3000:]))
    if not os.path.exists(report_file):
        fail("%s wrote no report file at %s" % (name, report_file))
    with open(report_file, encoding="utf-8", errors="replace") as f:
        return f.read()


def build_example(work, build, generator, subdir, extra):
    """Configures and builds the example the ordinary way: no build type, every target. Its build output."""
    env = dict(os.environ)
    # CMake takes a build type and compiler flags from the environment too; the example names neither.
    for name in ("CMAKE_BUILD_TYPE", "CMAKE_CONFIGURATION_TYPES", "CXXFLAGS"):
        env.pop(name, None)
    output = ""
    for command in (["cmake", "-S", work, "-B", build, "-G", generator] + extra,
                    ["cmake", "--build", build, "--parallel", "4"]):
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
        if done.returncode != 0:
            fail("%s failed:\n%s" % (" ".join(command), done.stdout[-4000:]))
        output += done.stdout
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        cache = f.read()
    if not re.search(r"^CMAKE_BUILD_TYPE:STRING=$", cache, re.M):
        fail("the example was configured with a build type")
    searched = re.findall(r"^((?:Qt6|ICU)\w*):", cache, re.M)
    if searched:
        fail("configuring the example looked for Qt or ICU: %s" % ", ".join(sorted(set(searched))))
    configured = [folder for folder in NOT_NEEDED if os.path.isdir(os.path.join(build, subdir, folder))]
    if configured:
        fail("the example configured parts of this project it does not link: %s" % ", ".join(configured))
    return output


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, help="this project's source folder")
    parser.add_argument("--work", required=True, help="an empty folder to build the example in")
    parser.add_argument("--generator", default="Ninja")
    args = parser.parse_args()

    with open(os.path.join(args.source, "README.md"), encoding="utf-8") as f:
        cmake_text, cpp_text = example_blocks(f.read())

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    report_file = os.path.join(args.work, "hello-bugreport.txt")
    nolines_report_file = os.path.join(args.work, "hello_nolines-bugreport.txt")
    # The example names a report file under /tmp; the test keeps its own beside its build.
    cmake_text, replaced = re.subn(r'BugReportFile\s+"[^"]*"', 'BugReportFile "%s"' % report_file, cmake_text)
    if replaced != 1:
        fail("the example's kroexcept_settings call names no BugReportFile")
    if re.search(r"CMAKE_BUILD_TYPE", cmake_text):
        fail("the example names a build type; the test builds it without one")
    subdir = re.search(r"add_subdirectory\((\S+?)\)", cmake_text)
    if not subdir:
        fail("the example does not add this project with add_subdirectory")
    os.symlink(os.path.abspath(args.source), os.path.join(args.work, subdir.group(1)))
    with open(os.path.join(args.work, "CMakeLists.txt"), "w", encoding="utf-8") as f:
        f.write(cmake_text + NOLINES_CMAKE % nolines_report_file)
    with open(os.path.join(args.work, "hello.cpp"), "w", encoding="utf-8") as f:
        f.write(cpp_text)
    with open(os.path.join(args.work, "hello_nolines.cpp"), "w", encoding="utf-8") as f:
        f.write(NOLINES_CPP)

    crash_line = next(i for i, text in enumerate(cpp_text.splitlines(), 1) if "*Nowhere = 1" in text)
    for build_name, extra in (("build", []),
                              ("build-without-qt",
                               ["-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON", "-DCMAKE_DISABLE_FIND_PACKAGE_ICU=ON"])):
        build = os.path.join(args.work, build_name)
        output = build_example(args.work, build, args.generator, subdir.group(1), extra)
        # The map step warns once, for the program without line tables, and links it.
        warnings = [line for line in output.splitlines() if "warning" in line and "kromapgen" in line]
        if len(warnings) != 1 or "hello_nolines" not in warnings[0] or "no line tables" not in warnings[0]:
            fail("%s: the map step warned %d times, not once for hello_nolines:\n%s" %
                 (build_name, len(warnings), "\n".join(warnings) or output[-4000:]))

        report = run_crash(os.path.join(build, "hello"), args.work, report_file)
        # The crashing line of hello.cpp, as the debug map names it: unit, line and function on the first frame.
        frame = re.search(r"^[0-9a-f]+ hello\s+hello (\d+) main$", report, re.M)
        if not frame or int(frame.group(1)) != crash_line:
            fail("%s: the trace does not name hello %d main:\n%s" % (build_name, crash_line, report))

        # Without line tables: the function, under the unit the symbol table files it in, and main, with no line.
        report = run_crash(os.path.join(build, "hello_nolines"), args.work, nolines_report_file)
        frames = re.findall(r"^[0-9a-f]{12} hello_nolines +(.*)$", report, re.M)
        if len(frames) < 2 or not re.fullmatch(r"hello_nolines +Crash\(\)", frames[0]) or \
                not re.fullmatch(r"main", frames[1].strip()):
            fail("%s: the trace does not name hello_nolines Crash() and main without lines:\n%s" %
                 (build_name, report))
    print("the README's example builds without a build type, with and without Qt at hand; its crash exits 139 "
          "with a report naming hello %d main; a program without line tables links with one warning and its "
          "report names the crashing function" % crash_line)


if __name__ == "__main__":
    main()
