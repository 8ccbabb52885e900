// SPDX-License-Identifier: BSD-3-Clause
// Reads density-map files of orvane make-example ondrel-muon-profile with
// JSROOT, an independent ROOT reader, and checks every map against the
// density law written out again here
// (apps/orvane/MakeExample/OndrelMuonProfileExample.cc states it):
// names, class, axes, and each cell to single precision.
// Usage: node DensityMapJsrootCheck.mjs <folder holding node_modules/jsroot> <file.root>...

import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [jsrootFolder, ...files] = process.argv.slice(2);
const { openFile } = await import(pathToFileURL(join(jsrootFolder, 'node_modules/jsroot/modules/main.mjs')).href);

const degree = Math.PI / 180;
const bins = 41;
const halfWidth = 4100;

function density(zenithDeg, azimuthDeg, x, y) {
  const zenith = zenithDeg * degree;
  const azimuth = azimuthDeg * degree;
  const inclination = -35.09 * degree;
  const cosAlpha = Math.sin(zenith) * Math.cos(azimuth) * Math.cos(inclination) - Math.cos(zenith) * Math.sin(inclination);
  const sinAlpha = Math.sqrt(Math.max(0, 1 - cosAlpha * cosAlpha));
  const stretch = 1 + 0.1 * sinAlpha * Math.tan(zenith);
  const rEff = Math.hypot(x / stretch, y);
  const rho0 = 30 * Math.exp(-(zenithDeg - 60) / 12);
  const beta = 3 - 0.75 * (zenithDeg - 60) / 16;
  return rho0 / stretch * Math.pow(1 + rEff / 500, -beta);
}

let failures = 0;
function fail(message) {
  if (++failures <= 20)
    console.error(message);
}

for (const path of files) {
  const file = await openFile(path);
  const keys = file.fKeys.filter(k => k.fName !== 'StreamerInfo');
  if (keys.length !== 9 * 37)
    fail(`${path}: ${keys.length} keys, expected ${9 * 37}`);
  let maps = 0;
  for (let zenith = 60; zenith <= 76; zenith += 2) {
    for (let azimuth = 0; azimuth <= 180; azimuth += 5) {
      const name = `h${1000 * zenith + azimuth}`;
      const h = await file.readObject(name);
      if (!h || h._typename !== 'TH2D') {
        fail(`${path} ${name}: not a TH2D (${h?._typename})`);
        continue;
      }
      // ROOT's "title;x;y" in the axes, in the committed file and in the one
      // the generator writes now.
      if (h.fTitle.includes(';') || h.fXaxis.fTitle !== "x' [m]" || h.fYaxis.fTitle !== "y' [m]")
        fail(`${path} ${name}: titles "${h.fTitle}", "${h.fXaxis.fTitle}", "${h.fYaxis.fTitle}"`);
      for (const axis of [h.fXaxis, h.fYaxis])
        if (axis.fNbins !== bins || axis.fXmin !== -halfWidth || axis.fXmax !== halfWidth)
          fail(`${path} ${name}: axis ${axis.fNbins} bins on [${axis.fXmin}, ${axis.fXmax}]`);
      const n = bins + 2;
      if (h.fArray.length !== n * n)
        fail(`${path} ${name}: ${h.fArray.length} cells`);
      const width = (2 * halfWidth) / bins;
      for (let iy = 0; iy < n; ++iy) {
        for (let ix = 0; ix < n; ++ix) {
          const got = h.fArray[ix + n * iy];
          const regular = ix >= 1 && ix <= bins && iy >= 1 && iy <= bins;
          const want = regular
            ? Math.fround(density(zenith, azimuth, -halfWidth + (ix - 0.5) * width, -halfWidth + (iy - 0.5) * width))
            : 0;
          if (!(Math.abs(got - want) <= 1e-6 * Math.abs(want)))
            fail(`${path} ${name} cell (${ix}, ${iy}): JSROOT read ${got}, the law gives ${want}`);
        }
      }
      ++maps;
    }
  }
  console.log(`${path}: ${maps} maps checked`);
}
if (failures) {
  console.error(`${failures} mismatches`);
  process.exit(1);
}
