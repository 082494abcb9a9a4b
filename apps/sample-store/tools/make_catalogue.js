#!/usr/bin/env node
// Builds the sample store's catalogue of home appliances: products of the seven channel
// categories with their pictures, details, parameters, filter attributes, per-district stock and
// reviews, plus the brands and the filter attributes the search lists offer. Every brand, model
// and reviewer here is made up. The output is deterministic (a fixed pseudo-random seed), so the
// committed files change only when this script does.
//
//   node apps/sample-store/tools/make_catalogue.js
//
// Writes, relative to the repository:
//   apps/sample-store/data/catalogue/products.json  the catalogue the store seeds its database with
//   apps/sample-store/data/search/brands.json       the brands of the search filter
//   apps/sample-store/data/search/attributes.json   the filter attributes of each product type
//
// The first products (5001 to 5024) are the hand-written ones the store started with; the rest are
// generated. Stock: "stock" is the quantity in every district not listed under "districtStock";
// the listed districts (the default delivery district 即墨 2446 among them) have their own.
'use strict';
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '..', '..', '..');
const out = (name, value) =>
  fs.writeFileSync(path.join(root, 'apps/sample-store/data', name), JSON.stringify(value, null, 1) + '\n');

let seed = 20261214;
function rand() {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}
const pick = (list) => list[Math.floor(rand() * list.length)];
const between = (lo, hi) => lo + Math.floor(rand() * (hi - lo + 1));

const BRANDS = [
  { id: 101, brandName: '澜川', brandCode: 'LANCHUAN', isBest: 1 },
  { id: 102, brandName: '北辰', brandCode: 'BEICHEN', isBest: 1 },
  { id: 103, brandName: '星河', brandCode: 'XINGHE', isBest: 0 },
  { id: 104, brandName: '青禾', brandCode: 'QINGHE', isBest: 0 },
  { id: 105, brandName: '云岭', brandCode: 'YUNLING', isBest: 0 },
  { id: 106, brandName: '松溪', brandCode: 'SONGXI', isBest: 0 },
  { id: 107, brandName: '朗月', brandCode: 'LANGYUE', isBest: 0 },
  { id: 108, brandName: '沐风', brandCode: 'MUFENG', isBest: 0 },
];
const brandName = (id) => BRANDS.find((b) => b.id === id).brandName;

// Filter attributes by product type: [id, name, [[optionId, value], ...]].
const ATTRIBUTES = {
  1: [[11, '容量', [[111, '200L以下'], [112, '200-300L'], [113, '300L以上']]],
      [12, '门款', [[121, '双门'], [122, '三门'], [123, '对开门']]]],
  2: [[21, '类型', [[211, '滚筒'], [212, '波轮']]],
      [22, '容量', [[221, '8公斤以下'], [222, '8-10公斤'], [223, '10公斤以上']]]],
  3: [[31, '匹数', [[311, '1匹'], [312, '1.5匹'], [313, '2匹及以上']]],
      [32, '类型', [[321, '挂机'], [322, '柜机']]]],
  4: [[41, '类型', [[411, '电热水器'], [412, '燃气热水器']]]],
  5: [[51, '尺寸', [[511, '50英寸以下'], [512, '50-65英寸'], [513, '65英寸以上']]]],
  6: [[61, '品类', [[611, '饮水净水'], [612, '环境电器'], [613, '清洁电器']]]],
  7: [[71, '品类', [[711, '洗碗机'], [712, '烟灶'], [713, '小厨电']]]],
};

// The seven channels: channel category id, product type, names and how their models are made.
const CHANNELS = [
  { channel: '2723', type: 1, name: '冰箱', count: 48, price: [999, 8999], models: () => {
    const litres = pick([118, 160, 186, 216, 251, 318, 360, 470, 520, 606]);
    const door = litres < 200 ? '双门' : pick(['三门', '对开门', '十字门', '法式多门']);
    return { model: `冰箱 BCD-${litres}`, variant: `${door} ${pick(['风冷无霜', '变频', '一级能效', '小户型', '母婴保鲜'])}`,
             attributes: { 11: litres < 200 ? 111 : litres <= 300 ? 112 : 113, 12: door === '双门' ? 121 : door === '三门' ? 122 : 123 },
             params: [['容积', `${litres}升`], ['门款', door], ['制冷方式', pick(['风冷', '直冷'])], ['能效等级', pick(['一级', '二级'])]] };
  } },
  { channel: '2725', type: 2, name: '洗衣机', count: 44, price: [699, 7999], models: () => {
    const kg = pick([6, 7, 8, 9, 10, 12]);
    const kind = pick(['滚筒', '波轮']);
    return { model: `${kind}洗衣机 ${kg}公斤`, variant: pick(['变频', '洗烘一体', '除菌', '直驱', '家用']),
             attributes: { 21: kind === '滚筒' ? 211 : 212, 22: kg < 8 ? 221 : kg <= 10 ? 222 : 223 },
             params: [['洗涤容量', `${kg}公斤`], ['类型', kind], ['电机', pick(['变频直驱', '变频', '定频'])], ['能效等级', pick(['一级', '二级'])]] };
  } },
  { channel: '2729', type: 3, name: '空调', count: 44, price: [1599, 12999], models: () => {
    const hp = pick(['1匹', '1.5匹', '2匹', '3匹']);
    const kind = hp === '2匹' || hp === '3匹' ? '柜机' : '挂机';
    return { model: `空调 ${kind} ${hp}`, variant: pick(['变频', '新一级能效', '冷暖', '自清洁']),
             attributes: { 31: hp === '1匹' ? 311 : hp === '1.5匹' ? 312 : 313, 32: kind === '挂机' ? 321 : 322 },
             params: [['匹数', hp], ['类型', kind], ['能效等级', pick(['新一级', '新三级'])], ['适用面积', `${between(10, 40)}㎡`]] };
  } },
  { channel: '2743', type: 5, name: '电视', count: 40, price: [1299, 15999], models: () => {
    const inch = pick([43, 50, 55, 65, 75, 85]);
    return { model: `电视 ${inch}英寸`, variant: pick(['4K超清', '全面屏', '智能语音', '120Hz高刷']),
             attributes: { 51: inch < 50 ? 511 : inch <= 65 ? 512 : 513 },
             params: [['屏幕尺寸', `${inch}英寸`], ['分辨率', '3840×2160'], ['刷新率', pick(['60Hz', '120Hz'])], ['内存', pick(['2GB+32GB', '3GB+64GB'])]] };
  } },
  { channel: '2741', type: 4, name: '热水器', count: 40, price: [599, 5999], models: () => {
    const gas = rand() < 0.4;
    const size = gas ? `${pick([12, 13, 16])}升` : `${pick([40, 50, 60, 80])}升`;
    return { model: `${gas ? '燃气' : '电'}热水器 ${size}`, variant: pick(['速热', '恒温', '一级能效', '智能']),
             attributes: { 41: gas ? 412 : 411 },
             params: [['容量', size], ['类型', gas ? '燃气热水器' : '电热水器'], ['加热方式', gas ? '即热' : '储水']] };
  } },
  { channel: '2742', type: 7, name: '厨电', count: 44, price: [299, 6999], models: () => {
    const kind = pick([['洗碗机', 711, `${pick([8, 10, 13])}套`], ['油烟机', 712, '侧吸式'], ['燃气灶', 712, '双灶'],
                       ['微波炉', 713, '20升'], ['电烤箱', 713, '32升'], ['消毒柜', 713, '嵌入式']]);
    return { model: `${kind[0]} ${kind[2]}`, variant: pick(['家用', '嵌入式', '独立式', '智能']),
             attributes: { 71: kind[1] }, params: [['品类', kind[0]], ['规格', kind[2]], ['安装方式', pick(['嵌入式', '台式', '壁挂'])]] };
  } },
  { channel: '2737', type: 6, name: '生活家电', count: 44, price: [129, 3999], models: () => {
    const kind = pick([['饮水机', 611], ['净水器', 611], ['空气净化器', 612], ['电风扇', 612], ['加湿器', 612],
                       ['扫地机器人', 613], ['吸尘器', 613], ['冰吧', 611]]);
    return { model: kind[0], variant: pick(['立式', '台式', '静音', '家用', '智能']),
             attributes: { 61: kind[1] }, params: [['品类', kind[0]], ['额定功率', `${between(20, 1800)}W`]] };
  } },
];

// The store's first products, as they were written by hand (product type, brand, title, price,
// attributes); 5017 to 5019 are televisions and 5022, 5023 dishwashers of the kitchen channel.
const FIRST = [
  [1, 101, '冰箱', 'BCD-216', '三门', '2199', { 11: 112, 12: 122 }],
  [1, 102, '冰箱', 'BCD-160', '双门', '1299', { 11: 111, 12: 121 }],
  [1, 101, '冰箱', 'BCD-470', '对开门', '4299', { 11: 113, 12: 123 }],
  [1, 103, '冰箱', 'BCD-318', '三门', '3099', { 11: 113, 12: 122 }],
  [1, 104, '冰箱', 'BCD-251', '三门', '2599', { 11: 112, 12: 122 }],
  [2, 101, '滚筒洗衣机', '10公斤', '变频', '2999', { 21: 211, 22: 223 }],
  [2, 102, '波轮洗衣机', '8公斤', '', '1199', { 21: 212, 22: 222 }],
  [2, 105, '滚筒洗衣机', '7公斤', '', '1699', { 21: 211, 22: 221 }],
  [2, 103, '洗烘一体机', '9公斤', '', '3699', { 21: 211, 22: 222 }],
  [3, 101, '空调', '挂机 1.5匹', '变频', '2699', { 31: 312, 32: 321 }],
  [3, 104, '空调', '挂机 1匹', '定频', '1799', { 31: 311, 32: 321 }],
  [3, 102, '空调', '柜机 3匹', '变频', '6999', { 31: 313, 32: 322 }],
  [3, 105, '空调', '柜机 2匹', '', '4999', { 31: 313, 32: 322 }],
  [4, 101, '电热水器', '60升', '速热', '1599', { 41: 411 }],
  [4, 103, '燃气热水器', '13升', '恒温', '2199', { 41: 412 }],
  [4, 102, '电热水器', '50升', '', '999', { 41: 411 }],
  [5, 104, '电视', '55英寸', '4K超清', '2999', { 51: 512 }],
  [5, 105, '电视', '43英寸', '全面屏', '1499', { 51: 511 }],
  [5, 103, '电视', '75英寸', '120Hz高刷', '7999', { 51: 513 }],
  [6, 101, '冰吧', '95升', '恒温', '1899', { 61: 611 }],
  [6, 102, '饮水机', '立式', '冷热', '599', { 61: 611 }],
  [7, 103, '洗碗机', '8套', '嵌入式', '3499', { 71: 711 }],
  [7, 101, '洗碗机', '13套', '独立式', '4599', { 71: 711 }],
  [6, 104, '饮水机', '台式', '速热', '399', { 61: 611 }],
];

const REVIEW_WORDS = ['外观漂亮', '做工精细', '安装及时', '噪音很小', '性价比高', '物流很快', '操作简单', '省电'];
const REVIEW_TEXTS = {
  good: ['用了一个月，各方面都很满意，送货师傅也很专业。', '颜值很高，放在家里很搭，功能也够用。',
         '第二次在这里买了，质量靠谱，推荐。', '安装师傅准时上门，讲解细致，产品运行安静。'],
  medium: ['整体还行，就是说明书写得不太清楚。', '东西不错，送货比预想的慢了两天。', '功能够用，价格要是再低一点就好了。'],
  bad: ['收到时外包装有破损，联系客服后给换了。', '用了两周出现异响，已经报修。'],
};
const SURNAMES = ['l', 'w', 'z', 'c', 'y', 'h', 'x', 's', 'm', 'j'];

// A price as the store writes it: whole yuan, with ".00", or with a fraction.
function priceText(lo, hi) {
  const yuan = Math.round(between(lo, hi) / 10) * 10 - 1;
  const form = rand();
  if (form < 0.55) return String(yuan);
  if (form < 0.8) return `${yuan}.00`;
  return `${yuan}.${pick(['50', '90', '9', '5'])}`;
}

// Stock: mostly in stock everywhere; some products are out in a few districts, some nowhere, and
// some of those can be booked.
function stockOf(n) {
  const kind = n % 11 === 3 ? 'none' : n % 11 === 7 ? 'book' : n % 5 === 2 ? 'partial' : 'all';
  const stock = kind === 'none' || kind === 'book' ? 0 : between(5, 300);
  const districtStock = {};
  if (kind === 'partial') {
    districtStock['2446'] = 0;
    districtStock[String(pick([370202, 370203, 370211, 370212]))] = 0;
  } else if (kind === 'all') {
    districtStock['2446'] = between(1, 40);
  }
  return { stock, districtStock, canBook: kind === 'book' ? 1 : 0 };
}

let commentId = 900001;
let clock = Date.UTC(2026, 9, 1);
function reviewsOf() {
  const reviews = [];
  const n = pick([0, 2, 3, 5, 8, 12, 15]);
  for (let i = 0; i < n; ++i) {
    const roll = rand();
    const star = roll < 0.72 ? 5 : roll < 0.85 ? 4 : roll < 0.94 ? 3 : roll < 0.97 ? 2 : 1;
    const mood = star >= 4 ? 'good' : star === 3 ? 'medium' : 'bad';
    clock += between(3, 40) * 3600 * 1000;
    const review = {
      commentId: commentId++,
      memberName: `${pick(SURNAMES)}***${between(0, 9)}`,
      memberImage: rand() < 0.5 ? `/images/photo-${between(1, 5)}.png` : '',
      star,
      content: pick(REVIEW_TEXTS[mood]),
      tags: [pick(REVIEW_WORDS), pick(REVIEW_WORDS)].filter((t, k, all) => all.indexOf(t) === k),
      shareImages: rand() < 0.3 ? [`/images/photo-${between(1, 5)}.png`, `/images/photo-${between(1, 5)}.png`] : [],
      createTime: clock,
      replies: [],
    };
    if (mood !== 'good' || rand() < 0.25)
      review.replies.push({ replyName: '塔沃客服', replyContent: mood === 'bad' ? '非常抱歉给您带来不便，售后已为您跟进处理。' : '感谢您的支持，欢迎再次光临！',
                            replyTime: clock + 7200 * 1000 });
    reviews.push(review);
  }
  return reviews;
}

function detailHtml(title, params) {
  const rows = params.map(([k, v]) => `<tr><th>${k}</th><td>${v}</td></tr>`).join('');
  return `<!DOCTYPE html><html><head><meta charset="utf-8"><title>${title}</title></head><body>` +
         `<h1>${title}</h1><p>正品行货，全国联保，送货入户。</p><table>${rows}</table></body></html>`;
}

const products = [];
function addProduct(channel, fields) {
  const n = products.length;
  const brand = brandName(fields.brandId);
  const name = `${fields.model}${fields.variant ? ' ' + fields.variant : ''}`;
  const title = `${brand} ${name}`;
  const pictures = [0, 1, 2].map((k) => `/images/photo-${((n + k) % 5) + 1}.png`);
  const params = [['品牌', brand], ['型号', fields.model]].concat(fields.params || []);
  const activity = n % 9 === 4;
  const onShelf = 20170101 + between(0, 9) * 10000 + between(0, 11) * 100 + between(0, 27);
  products.push({
    productId: 5001 + n,
    channelId: channel.channel,
    categoryId: String(channel.type),
    categoryName: channel.name,
    brandId: fields.brandId,
    brandName: brand,
    model: fields.model,
    variant: fields.variant,
    productName: title,
    productTitle: `${title}${activity ? ' 限时特惠' : ''}`,
    price: fields.price,
    mprice: (Math.ceil(Number(fields.price) * 1.18 / 100) * 100).toFixed(2),
    sku: `SKU0${5001 + n}`,
    images: pictures,
    detailImages: [1, 2, 3, 4].map((k) => `/images/photo-${((n + k * 2) % 5) + 1}.png`),
    detailHtml: detailHtml(title, params),
    params,
    attributes: fields.attributes,
    ...stockOf(n),
    sales: between(10, 3000),
    onShelf,
    addTime: Date.UTC(Math.floor(onShelf / 10000), Math.floor(onShelf / 100) % 100 - 1, onShelf % 100),
    onSale: n % 37 === 36 ? 0 : 1,
    activityType: activity ? 1 : 0,
    activityInfo: activity ? '限时特惠' : '',
    advance: n % 29 === 13 ? '100' : '0',
    reviews: reviewsOf(),
  });
  addSaleTerms(products[n], n);
}

// Sale terms that take no pseudo-random numbers (so the rest of the catalogue stays as it was):
// the deposit products are presales (a deposit worth 50 more against the balance, due within a
// day of ordering; the balance due within three days of ordering) and on no other activity, and a
// few products on activity are flash sales (a sale price; the store runs them in daily rounds that
// end at midnight, and a flash-sale order is to be paid within 15 minutes). An activity promises no
// reduction of its own: the store takes none off an order for it.
function addSaleTerms(p, n) {
  if (p.advance !== '0') {
    p.presale = { depositBonus: '50', depositSeconds: 24 * 3600, balanceSeconds: 3 * 24 * 3600 };
    p.productTitle = p.productName;
    p.activityType = 0;
    p.activityInfo = '';
  } else if (n % 45 === 4) {
    p.flashSale = { price: String(Math.round(Number(p.price) * 0.85 / 10) * 10 - 1), paySeconds: 15 * 60 };
    p.activityInfo = '限时抢购，每日24:00结束';
  }
}

const byType = (type) => CHANNELS.find((c) => c.type === type);
for (const [type, brandId, kind, model, variant, price, attributes] of FIRST) {
  const channel = byType(type);
  addProduct(channel, { brandId, model: `${kind} ${model}`, variant, price, attributes,
                        params: [['规格', model]].concat(variant ? [['特点', variant]] : []) });
}
for (const channel of CHANNELS) {
  const have = products.filter((p) => p.channelId === channel.channel).length;
  for (let i = have; i < channel.count; ++i) {
    const made = channel.models();
    addProduct(channel, { brandId: pick(BRANDS).id, price: priceText(channel.price[0], channel.price[1]), ...made });
  }
}

out('catalogue/products.json', products);
out('search/brands.json', BRANDS.map((b, i) => ({ id: b.id, siteId: 1, brandName: b.brandName, brandCode: b.brandCode,
                                                  brandLogo: `/images/photo-${(i % 5) + 1}.png`, brandUrl: '', isBest: b.isBest })));
const attributes = {};
for (const [type, list] of Object.entries(ATTRIBUTES))
  attributes[type] = list.map(([id, attrName, options]) => ({
    id, attrCateId: Number(type), attrName,
    lstAttributeOptions: options.map(([oid, optionValue], k) => ({ id: oid, attrId: id, optionValue, sortNum: k + 1 })),
  }));
out('search/attributes.json', attributes);
console.log(`${products.length} products, ${products.reduce((s, p) => s + p.reviews.length, 0)} reviews`);
