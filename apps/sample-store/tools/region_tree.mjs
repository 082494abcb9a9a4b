// Builds the sample store's region tree (data/region/tree.json) from the MIT-licensed npm package
// @vant/area-data: every province with its cities and their districts, named and numbered as the
// store's region interfaces return them. Run from the repository root:
//
//   npm pack @vant/area-data && tar xzf vant-area-data-*.tgz
//   node apps/sample-store/tools/region_tree.mjs package > apps/sample-store/data/region/tree.json
//
// Ids: the regions the client and the sample data already name keep their ids (山东 16, 青岛市 173,
// 即墨区 2446, ...); every other region is numbered in code order, provinces from 1, cities from 35
// and districts from 1000, skipping the kept ids. Development zones and other statistical areas
// (codes xx71-xx79, names ending in 开发区, 园区 or 高新区, "其它区") are left out; the counties
// under Chongqing's "县" join 重庆市.
import { createRequire } from 'node:module';
import path from 'node:path';

const packageDir = path.resolve(process.argv[2] ?? 'node_modules/@vant/area-data');
const { areaList } = createRequire(import.meta.url)(path.join(packageDir, 'dist/index.cjs'));

// Region code -> id kept from the earlier sample data and the client's default region.
const kept = {
  province: { 110000: 1, 310000: 2, 320000: 12, 370000: 16, 440000: 19 },
  city: { 110100: 72, 310100: 78, 320100: 98, 320500: 104, 370100: 170, 370200: 173, 370600: 174, 440100: 289, 440300: 291 },
  district: {
    110101: 2800, 110102: 2801, 110105: 2802, 110108: 2803, 310101: 2813, 310104: 2814, 310115: 2815,
    320102: 2900, 320106: 2901, 320508: 2920, 320506: 2921, 370102: 2410, 370103: 2411, 370104: 2412,
    370202: 2440, 370203: 2441, 370212: 2443, 370211: 2444, 370215: 2446, 370602: 2460, 370611: 2461,
    440104: 3100, 440106: 3101, 440304: 3120, 440305: 3121,
  },
};

function numberer(level, first) {
  const taken = new Set(Object.values(kept[level]));
  let next = first;
  return (code) => {
    if (kept[level][code] !== undefined) return kept[level][code];
    while (taken.has(next)) next++;
    return next++;
  };
}
const provinceId = numberer('province', 1);
const cityId = numberer('city', 35);
const districtId = numberer('district', 1000);

const provinceName = (name) =>
  name.replace(/(壮族|回族|维吾尔)?自治区$/, '').replace(/特别行政区$/, '').replace(/[省市]$/, '');
const cityName = (name) => (name === '省直辖县' ? '省直辖县级行政区划' : name);
const isStatisticalArea = (code, name) => {
  const tail = Number(code.slice(4));
  return (tail >= 71 && tail <= 79) || /(开发区|园区|高新区)$/.test(name) || name === '其它区';
};
// The city a county belongs to: its code's first four digits, with Chongqing's counties in 重庆市.
const cityOf = (code) => (code.startsWith('5002') ? '500100' : `${code.slice(0, 4)}00`);

const byCode = (list) => Object.entries(list).sort(([a], [b]) => a.localeCompare(b));
const provinces = byCode(areaList.province_list).map(([code, name]) => ({
  code, node: { id: provinceId(code), regionName: provinceName(name), parentId: 0, childs: [] },
}));
const cities = new Map();
for (const [code, name] of byCode(areaList.city_list)) {
  if (code === '500200') continue;
  const province = provinces.find((p) => p.code.slice(0, 2) === code.slice(0, 2));
  const node = { id: cityId(code), regionName: cityName(name), parentId: province.node.id, childs: [] };
  province.node.childs.push(node);
  cities.set(code, node);
}
for (const [code, name] of byCode(areaList.county_list)) {
  if (isStatisticalArea(code, name)) continue;
  const city = cities.get(cityOf(code));
  city.childs.push({ id: districtId(code), regionName: name, parentId: city.id, childs: [] });
}

// One province a line, then one city a line with its districts.
const tree = provinces.map((p) => p.node);
const json = (v) => JSON.stringify(v);
const head = (n) => `{"id":${n.id},"regionName":${json(n.regionName)},"parentId":${n.parentId},"childs":[`;
const lines = tree.map((p) => `${head(p)}\n${p.childs.map((c) => `  ${json(c)}`).join(',\n')}\n]}`);
process.stdout.write(
  `{"success":1,"totalCount":${tree.length},"message":"","errorCode":"","data":[\n${lines.join(',\n')}\n]}\n`);
