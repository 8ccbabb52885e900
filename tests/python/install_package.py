#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""The package installed as a user installs it, then imported and evaluated
from another folder with neither PYTHONPATH nor LD_LIBRARY_PATH, offline:

    install_package.py pip    WORK BUILD   pip install --no-build-isolation . into a fresh venv
    install_package.py pip-own-build WORK BUILD   the same, setup.py configuring and building a
                                           tree of its own (kept beside WORK for the next run)
    install_package.py wheel  WORK BUILD   python3 -m build --wheel, the wheel into a fresh venv
    install_package.py destdir WORK BUILD  cmake --install with the tree's prefix into DESTDIR,
                                           sys.path pointed there as Debian's python3 has it

Except in pip-own-build, setup.py reuses the build tree BUILD
(ORVANE_CMAKE_BUILD_DIR), so that no second build of the library is made.
Exit status 77: not applicable.
"""

import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import sysconfig
import zipfile

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]
EXPECTED_MEAN = "mean 4.03001057157909"
EVALUATE = f"""
import orvane, orvane.plot, orvane.reco, orvane.root, orvane.units as u
print(orvane.__file__)
model = orvane.TankResponse({str(SOURCE_DIR / 'examples' / 'SimpleTankResponse.xml')!r})
print('mean', model.mean(70 * u.deg, 1000.0, 3))
"""


def run(*command, env=None, cwd=None):
    result = subprocess.run([str(part) for part in command], env=env, cwd=cwd, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {' '.join(map(str, command))}\n{result.stdout}\n{result.stderr}")
    return result.stdout


def clean_environment(work, build):
    env = {key: value for key, value in os.environ.items()
           if key not in ("PYTHONPATH", "LD_LIBRARY_PATH", "PYTHONHOME", "PYTHONUSERBASE", "VIRTUAL_ENV")}
    env.update(PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1", PYTHONNOUSERSITE="1",
               ORVANE_CMAKE_BUILD_DIR=str(build), ORVANE_SETUP_BUILD_BASE=str(work / "setuptools"),
               CMAKE_BUILD_PARALLEL_LEVEL="4", PIP_CACHE_DIR=str(work / "pip-cache"))
    return env


def fresh_venv(work, env):
    run(sys.executable, "-m", "venv", "--system-site-packages", work / "venv", env=env)
    return work / "venv" / "bin" / "python"


def check_import(python, package_root, env, options=(), preamble=""):
    """Evaluates a model from another folder; the package and every library
    of ours come from package_root."""
    elsewhere = package_root.parent / "elsewhere"
    elsewhere.mkdir(exist_ok=True)
    output = run(python, *options, "-c", preamble + EVALUATE, env=env, cwd=elsewhere)
    lines = output.splitlines()
    if len(lines) != 2 or not lines[0].startswith(str(package_root)) or not lines[1].startswith(EXPECTED_MEAN):
        sys.exit(f"the installed package did not answer as expected (package under {package_root}):\n{output}")
    module = next(pathlib.Path(lines[0]).parent.glob("_orvane*.so"))
    loaded = run("ldd", module, env=env)
    ours = re.findall(r"(libOrvane\S*) => (\S+)", loaded)
    if "not found" in loaded or not ours or any(not path.startswith(str(package_root)) for _, path in ours):
        sys.exit(f"the module does not load our libraries from {package_root}:\n{loaded}")
    print(f"{lines[0]}: {lines[1]}; our libraries: {', '.join(name for name, _ in ours)}")


def pip(work, build):
    env = clean_environment(work, build)
    python = fresh_venv(work, env)
    run(python, "-m", "pip", "install", "--no-build-isolation", SOURCE_DIR, env=env)
    check_import(python, work / "venv", env)


def pip_own_build(work, build):
    """setup.py's own configuration, with BUILD's generator and compiler
    launchers, in a folder that outlives WORK so that a rerun is incremental."""
    env = clean_environment(work, build)
    del env["ORVANE_CMAKE_BUILD_DIR"]
    env["ORVANE_SETUP_BUILD_BASE"] = str(work.parent / (work.name + "-setuptools"))
    options = [f"-G{cache_value(build, 'CMAKE_GENERATOR')}"]
    for name in ("CMAKE_CXX_COMPILER_LAUNCHER", "CMAKE_C_COMPILER_LAUNCHER", "CMAKE_CXX_COMPILER", "CMAKE_C_COMPILER"):
        value = cache_value(build, name, required=False)
        if value:
            options.append(f"-D{name}={value}")
    env["ORVANE_CMAKE_ARGS"] = " ".join(shlex.quote(option) for option in options)
    python = fresh_venv(work, env)
    run(python, "-m", "pip", "install", "--no-build-isolation", SOURCE_DIR, env=env)
    check_import(python, work / "venv", env)


def wheel(work, build):
    env = clean_environment(work, build)
    run(sys.executable, "-m", "build", "--wheel", "--no-isolation", "--outdir", work / "dist", SOURCE_DIR, env=env)
    wheels = list((work / "dist").glob("orvane-*.whl"))
    if len(wheels) != 1:
        sys.exit(f"expected one wheel in {work / 'dist'}, found {wheels}")
    names = zipfile.ZipFile(wheels[0]).namelist()
    libraries = sorted(name for name in names if re.search(r"\.so(\.\d+)*$", name))
    foreign = [name for name in libraries if not re.match(r"orvane/(_orvane\.[^/]+\.so|_libs/libOrvane[^/]+)$", name)]
    if foreign or not any(name.startswith("orvane/_libs/libOrvaneTools.so") for name in libraries):
        sys.exit(f"the wheel must carry our libraries and no others:\n" + "\n".join(libraries))
    missing = {"orvane/py.typed", "orvane/_orvane.pyi", "orvane/root.py"} - set(names)
    if missing:
        sys.exit(f"the wheel lacks {sorted(missing)}")
    python = fresh_venv(work, env)
    run(python, "-m", "pip", "install", wheels[0], env=env)
    check_import(python, work / "venv", env)


def destdir(work, build):
    prefix = cache_value(build, "CMAKE_INSTALL_PREFIX")
    scheme = sysconfig.get_default_scheme()
    if os.path.realpath(sysconfig.get_paths(scheme)["data"]) != os.path.realpath(prefix):
        print(f"the build tree's prefix {prefix} is not the one {sys.executable} installs under; nothing to check")
        return 77
    root = work / "root"
    env = clean_environment(work, build)
    for component in ("Runtime", "Python"):
        run("cmake", "--install", build, "--component", component, env=dict(env, DESTDIR=str(root)))
    # The interpreter's own path, each folder under the prefix moved into the scratch root.
    pointed = ("import sys\n"
               f"sys.path[:] = [{str(root)!r} + p if p.startswith({prefix.rstrip('/') + '/'!r}) else p "
               "for p in sys.path]\n")
    package_root = root / prefix.lstrip("/")
    check_import(sys.executable, package_root, env, options=("-I",), preamble=pointed)


def cache_value(build, name, required=True):
    text = (pathlib.Path(build) / "CMakeCache.txt").read_text()
    match = re.search(rf"^{name}:[A-Z]+=(.*)$", text, re.M)
    if not match and required:
        sys.exit(f"{name} is not in {build}/CMakeCache.txt")
    return match.group(1) if match else ""


def main():
    mode, work, build = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    return {"pip": pip, "pip-own-build": pip_own_build, "wheel": wheel, "destdir": destdir}[mode](work, build) or 0


if __name__ == "__main__":
    sys.exit(main())
