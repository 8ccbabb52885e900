#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""Builds the package orvane for pip and python3 -m build with setuptools: the
extension module and the C++ libraries come from the project's own CMake
build (the system's CMake and compilers), installed into a scratch prefix;
the extension goes into the package and the project's libraries beside it
in orvane/_libs, which the extension's run path ($ORIGIN/_libs) names. The
system's shared libraries (Boost, libxml2, CLHEP, ...) stay outside.

Environment:
  ORVANE_CMAKE_BUILD_DIR  a configured build tree to reuse (it is built)
                          instead of a tree of our own, without tests and
                          benchmarks, under setuptools' build folder
  ORVANE_CMAKE_ARGS       further options of the configuration (shell words)
  ORVANE_SETUP_BUILD_BASE setuptools' build folder (default build/setuptools)
  CMAKE_BUILD_PARALLEL_LEVEL  parallel build jobs
"""

import os
import re
import shlex
import shutil
import subprocess
import sys

from setuptools import Extension, find_packages, setup
from setuptools.command.build_ext import build_ext

SOURCE_DIR = os.path.dirname(os.path.abspath(__file__))


def project_version():
    """The version of project() in CMakeLists.txt, the one fact every other version is made from."""
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt"), encoding="utf-8") as file:
        match = re.search(r"project\(\s*OrvaneTools\s+VERSION\s+([0-9.]+)", file.read())
    if not match:
        sys.exit("setup.py: no project(OrvaneTools VERSION ...) in CMakeLists.txt")
    return match.group(1)


def cache_value(tree, name):
    with open(os.path.join(tree, "CMakeCache.txt"), encoding="utf-8") as file:
        for line in file:
            key, _, value = line.rstrip("\n").partition("=")
            if key.split(":")[0] == name:
                return value
    sys.exit(f"setup.py: {name} is not in {tree}/CMakeCache.txt (is it a build tree of this project?)")


def versioned(name):
    return re.search(r"\.so\.\d+$", name) is not None


def soname_copies(library_dir):
    """(file, name) of each shared library under the name it is loaded by:
    wheels keep no symbolic links, so one copy per library, named
    libX.so.N where the library has a version, else libX.so."""
    chosen = {}
    for name in sorted(os.listdir(library_dir)):
        path = os.path.join(library_dir, name)
        if ".so" not in name or not os.path.isfile(path):
            continue
        real = os.path.realpath(path)
        if real not in chosen or (versioned(name) and not versioned(chosen[real])):
            chosen[real] = name
    return sorted(chosen.items(), key=lambda item: item[1])


class CMakeBuild(build_ext):
    def run(self):
        for extension in self.extensions:
            self.build_extension(extension)

    def build_extension(self, extension):
        def cmake(*arguments):
            print("setup.py: cmake", " ".join(arguments), file=sys.stderr, flush=True)
            subprocess.run(["cmake", *arguments], check=True)

        tree = os.environ.get("ORVANE_CMAKE_BUILD_DIR")
        if tree:
            tree = os.path.abspath(tree)
        else:
            tree = os.path.join(os.path.abspath(self.build_temp), "cmake")
            cmake("-S", SOURCE_DIR, "-B", tree, "-DCMAKE_BUILD_TYPE=Release", "-DORVANE_BUILD_TESTS=OFF",
                  "-DORVANE_BUILD_BENCHMARKS=OFF", "-DORVANE_PYTHON=ON",
                  f"-DORVANE_PYTHON_EXECUTABLE={os.path.realpath(sys.executable)}",
                  *shlex.split(os.environ.get("ORVANE_CMAKE_ARGS", "")))
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        # The whole default target: the libraries are installed with the
        # tool (the component Runtime), which must be there too.
        cmake("--build", tree, "--parallel", jobs)

        stage = os.path.join(os.path.abspath(self.build_temp), "stage")
        shutil.rmtree(stage, ignore_errors=True)
        for component in ("Runtime", "Python"):
            cmake("--install", tree, "--prefix", stage, "--component", component)

        package = os.path.join(stage, cache_value(tree, "ORVANE_PYTHON_PACKAGE_DIR"), "orvane")
        modules = [name for name in os.listdir(package) if name.startswith("_orvane.") and name.endswith(".so")]
        if len(modules) != 1:
            sys.exit(f"setup.py: expected one extension module _orvane*.so in {package}, found {modules}")
        target = self.get_ext_fullpath(extension.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(package, modules[0]), target)
        libraries = os.path.join(os.path.dirname(target), "_libs")
        shutil.rmtree(libraries, ignore_errors=True)
        os.makedirs(libraries)
        library_dir = os.path.join(stage, cache_value(tree, "CMAKE_INSTALL_LIBDIR"))
        for real, name in soname_copies(library_dir):
            shutil.copyfile(real, os.path.join(libraries, name))


build_base = os.environ.get("ORVANE_SETUP_BUILD_BASE", os.path.join("build", "setuptools"))
os.makedirs(build_base, exist_ok=True)

setup(
    version=project_version(),
    package_dir={"": "python"},
    packages=find_packages(where="python"),
    package_data={"orvane": ["py.typed", "*.pyi"]},
    ext_modules=[Extension("orvane._orvane", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": build_base}, "egg_info": {"egg_base": build_base}},
    zip_safe=False,
)
