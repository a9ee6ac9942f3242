// The synthesizer's parameter table: every parameter's index, identity, name, group, curve,
// range, default, text and smoothing, and the order in which the host sees them.

#include "plugin/Processor.h"

#include <array>
#include <cmath>

namespace zarvo
{

namespace
{
    // Fixed identities by parameter index. Files and the modulation matrix refer to
    // parameters by these: never change one.
    const char* const kParameterUuids[Processor::numParameters] = {
    "c31a25da-1916-11e7-93ae-92361f002671",
    "2e9fa6d0-eb2f-460c-8d52-95d47d0ec2d3",
    "ed7fa04d-7f7b-40e9-9829-d21b8ecfd247",
    "cb91a953-5a85-42ad-9771-fa4db3b956e4",
    "d8d8ab7b-7a8f-4d06-bb2f-55175d7371cb",
    "53f15346-3457-4f78-ae5d-9750a063d3ab",
    "cf9cf548-fddc-40d6-82b3-985737a76c52",
    "05e4bf5a-1774-4f36-b2d8-a96c771bf473",
    "c5ef4f0b-3df1-41c9-b292-a63a36a78046",
    "f823d680-62f5-469f-bb83-e5e9c6670a52",
    "5fa58475-d952-4e5d-97b5-d059cfdadf7e",
    "f257287c-8259-4831-b9f5-ff2e69496650",
    "7ea117e7-7232-4636-b1cc-e30dcd3b3361",
    "dac93789-7b07-4dbb-8093-08308f5308ef",
    "b520b5e2-9abf-4f3f-bee0-fb20ed244ef7",
    "3fb89e4b-4d05-4ae4-825a-e4c26dd6f75d",
    "330bdfff-dcd8-477e-a9ad-0e5e55c12f93",
    "2a867ec6-0f0c-4d02-959f-0d246c2dfeb0",
    "d5f54dea-84e1-4a75-9362-3585896551ef",
    "4fb52ccf-90b1-481a-be7c-51a5760f818b",
    "9f88f5e8-ea25-47dc-a15e-e56c9d6a9267",
    "f68693c6-a59e-4dca-8d20-2911f97a6acd",
    "8189b8cb-6aba-4960-b725-88afbb018e1f",
    "d2e8d0ca-a80d-4068-9b67-e8a0b8230f5c",
    "d5cfacd9-912c-4a1c-81e1-b2a1c2746d9c",
    "afe9497d-a26b-43a3-bfe5-c4b3e4f510cf",
    "ccaf913d-756e-4430-9898-582fb8da314a",
    "00b6b230-b124-446e-9a74-87f0e4ba910f",
    "caeb1423-5836-4269-8c12-26ff911d7405",
    "577dbb6f-2a1b-4571-aef4-4943c9ca66b8",
    "9b30528f-b1f4-4cfa-a44f-bce3ddcaf08d",
    "bd29ddab-11df-4aa9-85c9-c1714c5401b3",
    "2103f315-32eb-4f63-89c6-1cbe5ee5c949",
    "25b750d5-5be6-45b2-9953-b2a562df8ebc",
    "77598d44-9dbb-47f5-803c-736362dabf16",
    "c160c054-4339-4ea5-a614-d4f573e91622",
    "5891906a-669a-45a3-b700-629ffa3f69a1",
    "3b426cd3-0fc5-4354-9716-f0571f83ed56",
    "33545c86-1f0d-4e49-a46b-8edd387b0d4b",
    "baf1e77a-feaa-4e0f-842f-2006b71c631d",
    "a5629210-5605-45b2-833b-1b944e73be5f",
    "d71c2beb-f231-4f92-ba5f-b731227ec733",
    "14751a71-6591-4f02-bdb4-448917e4693c",
    "5546ea30-ee46-4504-992b-f422fa4f7835",
    "bc1ba121-6927-41c6-a695-53caccf60468",
    "508b4dce-1edc-4eb8-a2b5-c95b022bf3b6",
    "84a894a6-bfbb-46be-b6b3-55d38977018e",
    "15e919ac-dc1d-4e8c-b6a6-7a632a4cfc65",
    "cebc0c42-23e5-4575-ba3e-bd47c1e3b649",
    "abc71d0b-9a11-4d5d-ade1-836b026b51f8",
    "3ea39047-7186-4346-a7e0-0a48e84b946c",
    "8ae28ead-8a2f-4a32-a49e-eb8dc4210ca6",
    "5b5973e8-13e1-4235-8931-1592cc542718",
    "1e994377-cb12-4e80-90a6-a941c7e8db82",
    "1010762f-ac7d-4552-95e3-8fd09ca6d1ee",
    "98145723-5950-45df-8b3d-9a208fde6d54",
    "df6271ed-89ca-4663-b36d-dfda61ac8d96",
    "9560d644-8795-4a31-b02b-4a94865f9581",
    "2096643a-6a74-4988-bc36-239866eb4190",
    "5944c6e7-0631-4870-9dc6-31884c5a4a9b",
    "586172d0-05cf-468a-ab8a-22ebcbf5f685",
    "3cbd87c6-86e1-4599-beb0-193110a1863e",
    "ab4aa9a3-22fb-40e8-be7f-035b41378673",
    "5071c09d-8735-420d-8173-abde1956b09b",
    "ef7e2208-c5ff-48d9-b479-bae062734403",
    "3ee90ab4-74f2-46af-932c-a5443e50755d",
    "0b4fccb2-e575-422b-819b-d8fe014b711a",
    "a26105df-f579-4723-867d-99092c31813b",
    "35090290-9e5d-47f1-ab8f-3963cb010a80",
    "0d2dfbc4-2f13-42db-ab4d-ecc686872218",
    "4ee9fb94-ba53-4f85-9e3e-7074eb7c2fa0",
    "66f89282-8d71-4597-90b4-9d8a307e140d",
    "04dfc65e-0550-4497-9c59-287e626f1c1e",
    "c4aaa0a4-1938-48f6-849d-30719e63cfce",
    "25da9b4d-d657-4476-87d2-9f190c0bcf4e",
    "f3533832-d476-46ae-a7ea-46a08aa994a2",
    "22131590-371f-4b31-8d13-5d897f739e64",
    "acee92b1-85a1-44b8-b37f-100e35c0d9ac",
    "572665d5-722b-4937-8e84-ba6fdafe2583",
    "85f9631f-96f1-4caf-9926-184d93d8c2ae",
    "e4ce7488-25bc-4075-8bb4-e74df75a4a16",
    "62b5ae69-50b0-4157-af21-b371b4d5a934",
    "44c7219d-0e9b-4460-bbc2-fbff216e1fc9",
    "e32e5ab6-5566-4a62-b462-277161afd149",
    "81f600f6-92e7-4eb2-9a57-a2e3361b0875",
    "824202c5-24b4-42af-827d-ceb391dbbe3a",
    "169a3240-001f-4c80-ba43-2c6bc2de6eb7",
    "3de0c39e-355f-4447-800a-1dcc3ca8332a",
    "a00df632-e1cf-4edf-9a75-35c267288d11",
    "0a5e365a-8eff-4607-b326-a38416c54dbf",
    "820fde80-bab6-4028-925d-c220439b82b6",
    "5cb1f220-2591-45d9-8c5a-348fd3232645",
    "299647e6-48d4-4f88-b370-770e896f6126",
    "9440191e-dc5c-4fa8-ab7d-cda9d84d4b00",
    "7f9e4388-9da0-4505-9cfe-95bafc9a21fb",
    "2c7b03f7-1a96-4e85-9351-518a470a7c4c",
    "40d14eeb-c032-4e92-9bbc-f1bbf22324a0",
    "24bd63df-948d-4001-a0e4-ace56a1e12f7",
    "9b1c3df7-4703-4c07-84be-88c9605e05d2",
    "c5c13c43-6b52-4796-98c3-aa7c40ca25c0",
    "b9f726f0-4fa5-4854-9355-cc033a55bcfe",
    "280a9b5d-8045-4cd0-b7ae-5732a3e413bb",
    "38e894f8-256d-4d52-b425-23c4f4388ad9",
    "4727903e-1e55-4c9f-b024-fc4bdbfd415a",
    "c03abf37-9dc7-4374-a1b6-d2038ee54027",
    "4b0e69be-b36a-45a7-be96-c696b8a846f3",
    "0682bf72-959a-44b0-afb0-1ee276cedd00",
    "54118ecc-0522-4b93-8b06-1ff2cbffd319",
    "924a306c-5d82-4e79-ba8e-da1b7e34f303",
    "ee3e9201-3dfa-45e3-930b-f6d475f4078f",
    "b62d72df-4e55-4df5-b569-6be9cae5a7af",
    "9d0db3f4-7768-4c03-a6b8-377d4886b0a2",
    "546de507-7a2b-42b3-9f1e-ecbcc13fd7c6",
    "2b5fce79-7f29-4d03-b9a4-7a45312ab556",
    "a7156557-bf1f-44c2-a703-4fe8d8e6c83e",
    "dd093fa4-e9c3-4034-8c0c-6371fc6f5a94",
    "b73af2b6-96c6-458f-8922-844062a66ce3",
    "4bac2880-d631-469b-9e4f-2c20f4a4d244",
    "1fb8166c-fe8e-4438-b225-8e8574b21afa",
    "d6bfbce4-464b-42ee-87cb-c562d737e0b1",
    "fb9c6129-8338-48a7-8812-21fd4c0b0212",
    "a68197a4-488e-4c4b-b032-9de4178943f8",
    "df20f975-d918-44ca-bdea-5a22c8906e7e",
    "47570025-080e-4399-8d46-f2d4791c5e7f",
    "6119c315-61ee-4547-82c1-92cc3e900711",
    "e9123018-40a8-497e-8c4a-7a9f6c2cf88b",
    "9624331f-559d-4b86-8a25-f3cd5efee202",
    "ba0a48c0-ec63-4a42-8628-53a57d8b3633",
    "62c15f6c-b878-4441-a1ea-ebbad706dac9",
    "344e7c03-299f-458e-bd57-498aa746b3bc",
    "b92b5523-ae5b-4687-aa2f-7a1d9f7231e6",
    "f445bca6-cceb-4d40-b9a8-77999831152f",
    "d351e7c9-d24f-456b-8a5e-8eee1303a083",
    "4f3ace7d-272f-4330-b260-8724932f261f",
    "af004882-44bd-447c-904a-a1f817088a18",
    "e6d62a9e-857c-4aa9-af17-917a95150c02",
    "5aab1c3f-4e76-43d9-b20e-9c464ad00319",
    "905415fb-d180-4434-8a53-47109c42464a",
    "c634fffc-af85-40ce-b03e-f61b43cd432d",
    "66a0daad-cdd0-4001-84a3-cfe3291d3597",
    "6670ca43-6714-4afe-8b70-4bc6114ffff5",
    "a57e13f0-bf0b-41fc-b545-0652988838ba",
    "b4275b16-f64d-4c84-8b67-5959229f9509",
    "6a81384b-6aa7-4a05-b429-2877c7523598",
    "963b47c0-9d4c-4117-a169-48d9b134d0c9",
    "68fbf421-be1e-4b1b-b05c-77c3c435166b",
    "c824eab3-5be2-4005-a3fd-084e7ddd719a",
    "3f0991ec-d4af-4172-abbb-0298b7ec8820",
    "114cb72d-a492-473d-852f-3c89e1255e57",
    "4f63383e-602e-4c0d-b25f-3b95857c384e",
    "70737da5-4758-46ae-9ba1-7f78821dad01",
    "fedccfe1-d2c5-4c85-9f7d-8958cec108ed",
    "e2dab06f-76ed-4e2e-bab4-eb45001cfe7b",
    "a68629a9-5ae5-4bb9-9675-0122922e3f7e",
    "ce0694b9-fe55-4939-9e92-78930bd19457",
    "b2fadca9-2f86-4478-842b-15fac12af4e6",
    "be893bdb-2c9e-4684-99ae-7ba6d8716c76",
    "0cf09ae2-3040-4131-9203-f79340b85c19",
    "85f1777f-8a44-4339-8cdc-7e151d9f0b72",
    "a5977410-e683-4898-8677-661a75a4ba02",
    "8333c4a1-ff7f-4837-a690-79e3a6ff6b44",
    "9372d47e-88e3-44a5-8bc5-a60a679ec929",
    "51eb07e9-11cb-41b0-94b3-0291aa077dd1",
    "df250292-3d06-405a-8751-071d4c2c24a8",
    "fdd64607-ef9f-4ff4-a279-deeaeb809e9c",
    "28c8021c-1cd3-4903-a9a1-f0407b5bf367",
    "6c8cd872-da75-4391-9381-d742dcec839c",
    "4cabb7e5-2874-4d1c-abca-dd1583e23b32",
    "92089bb4-96fb-415a-a5ff-56c3f2e1a842",
    "04637800-3bf7-4a6a-bc4f-d32176ed2be7",
    "54c8d5b4-28aa-4891-9590-ffbbb1b83214",
    "41ce121e-9f42-42ff-b6ec-4fad786c6c42",
    "37a616c0-328c-46cd-b010-a8d503911016",
    "2606b4e7-f602-4822-b05e-6fc53a1fd4bf",
    "1a2a106a-c947-442a-906e-fddeb481ac84",
    "49d1c3bd-66f4-43b1-bce3-cdb200922437",
    "1aca5264-89f7-4169-b731-9ec33dbe5263",
    "b8e91afe-c127-46c2-9118-28d6d9c93a82",
    "77b9abd0-610f-475d-b3f9-c27ffd4532c1",
    "9fbc439a-4c72-4438-a92f-5696ca1f912d",
    "0177bb64-4875-42e5-bf50-dd130d0e36ab",
    "587ad07e-fb5b-41a5-919d-c2ae49839dc3",
    "488a083f-14da-4433-988b-08e3dab53dd7",
    "7f078c10-d956-43c6-b0bd-46d0cfb70faa",
    "7d6d9440-7825-4aa0-820a-de8d5d026421",
    "1dbd7e7c-4431-476a-82cf-c324e22e4e69",
    "af94e034-d557-452d-928e-9998b542ae20",
    "a044b55c-7566-4a97-bd66-8432b40a8d9b",
    "25284313-e6c6-468b-838f-89cededbbb38",
    "ee9172d2-ab0e-4ec3-a891-0acdbc0f7eb2",
    "8bab5475-8268-4d3d-9fe8-c0855ebd0ffb",
    "a4de8555-a89f-4da0-ada7-48aacef54c4a",
    "cdb553d6-759c-4b83-b32a-227a8f253093",
    "5513a843-cae7-4b14-9efd-14e65d53e2dd",
    "2df5e78a-f337-48d8-8588-c75dfb6d68ca",
    "5702ad4f-d1ce-4a28-88f4-d228eae93622",
    "2564684d-da8b-4f74-9d88-6a749f921ffa",
    "65105bd2-304e-49cf-b492-de8350e96051",
    "df10b7b7-61ff-48d1-acd2-3b9872d22da2",
    "7eae5dfb-296e-40aa-b3dc-f32a09b460aa",
    "3de6be3d-4eea-4a1a-a777-c0d161f0e92a",
    "331d9472-173a-4233-9e1b-a866661a601b",
    "2e705472-4df6-42a1-914f-f9b60f6fe16e",
    "7b38ecd1-24ac-434b-a654-23eec0d3b27b",
    "ca967e10-cd8e-437c-94f4-de07bfee5f74",
    "7ee77c4c-e268-4a3f-a123-d3b9cc98c21b",
    "88337b43-f1af-4e1b-a8d8-a1639c1fb307",
    "fa30f6cb-1687-456d-8384-fdf905d09bcd",
    "23b24797-2175-46d1-8d70-1a11c75612fa",
    "3ff1163a-b8a5-44a5-b0d2-4ca0baeec968",
    "81bd4921-490c-490e-a2d8-81e7a0b3e70b",
    "67b18cbe-3059-4dce-8495-079b79d5ae3a",
    "ffcab2b4-90bc-4ae1-8edf-38048a7a763c",
    "f34257c8-abc7-4604-8cd0-96d414ffb64a",
    "e009423e-f55d-4f69-8db7-ce9a23d94575",
    "93a894a9-af1e-479c-ad4f-19c4eeff2831",
    "29d318c9-02b9-4aa4-aea6-550b86a50f40",
    "2172da45-26dc-46d7-b5a7-25de9a4a9097",
    "3b6561da-3ace-47da-b366-d1b4ffaee619",
    "b98eb239-6e99-4e3f-9d3b-edb40ca8cffe",
    "a7b989b0-55b6-4d2e-8166-508926d960ba",
    "7f9eb04c-74f1-4d2b-af98-d72f5549e0a0",
    "f3d43e8b-d952-4bb5-99cb-eb581937be1b",
    "60828bfc-d146-4a95-99a8-3624a82c960d",
    "6529ac1c-d68f-4373-b613-5a379a7789be",
    "60987366-2bd3-48cc-9cec-8db2d8544dd6",
    "23e5a958-5fbe-44cb-9aea-7b99edd5e279",
    "a778108b-b17e-4f85-92e8-5fb60213da46",
    "1268c217-66bc-44d1-b0b1-c20b33f16d24",
    "f8fe686e-4cd0-46a4-a2bf-4619d0a49519",
    "f1fd14fc-eae0-4c54-87b1-812643b961df",
    "3ce95145-a0e0-439f-afa7-4b3d90028e5a",
    "6bdc8103-b3f4-41b5-826f-684f416a7d84",
    "e0a0de2e-d2b6-4869-a8e0-f8f0d2815367",
    "d33ee22f-2e8c-4485-a307-42ad55ba8f97",
    "c70a38ee-87ac-4502-90cf-03023fcb27c4",
    "19a3151f-8c40-46da-abf9-3fb2961947ac",
    "5ba0bce3-bf95-489b-b2b0-221dcc2855bf",
    "429713a8-9704-4ee6-a9ec-505cf4da98b7",
    "6d9c91a1-1b70-48f3-a855-c3313c1dd03c",
    "c9dd3a23-455e-42d9-9626-9ded2ac1c0e4",
    "6c747f6c-9d94-4a12-ab88-04bcf0d140b6",
    "f6c0b1f0-2729-45f5-af95-27f776bfa04f",
    "7a8305d0-0650-480e-841a-a23957f49355",
    "882addd7-3195-47d0-b41d-54f6496b833e",
    "3e769d5f-eb2f-425c-9cd5-10c778f59517",
    "3f24d2ab-a786-45c4-9775-f58af0a69546",
    "2e76dd6b-0a63-4fc8-a20c-283a1a8f27ad",
    "9d0e2366-cf2d-44cf-9ebb-5736ee7cca2e",
    "b19ab94d-0e5a-4699-af71-8364238b653f",
    "77dae23f-ee13-483c-b88b-e5d933facf94",
    "c24eea52-28bd-42bf-a780-2a080362bbef",
    "d5962206-29b5-45ce-afd0-191a5af46549",
    "8483bb12-1775-4375-b749-2185d63a7cca",
    "26094452-6b95-4de2-8c09-94e4612c3622",
    "2f24d0cf-a123-474c-a527-da818992becb",
    "8aab46c5-e877-4637-ae9c-091a44ac163a",
    "705124a3-4d43-4f7b-ae7c-0c633bd050c5",
    "6cbc63dc-f8d1-4811-961e-ee75b7e378f6",
    "40167073-3377-42b9-a6a4-3ea6cf638392",
    "03bbfc03-8899-49b3-bed8-4d3fbe904654",
    "4faf9e0f-3d9d-4f55-8915-ee49eca1c124",
    "ac605090-5a0e-424b-b2ab-c347dbd95c51",
    "a7566bb5-b684-485f-a4ed-1b613ee95090",
    "8e0783fc-8c17-417c-9333-131f0057f82a",
    "3ed94b6e-d9e4-4064-9827-4c7f67b79206",
    "01bf8bc6-7883-41f6-be4f-42ce0390289e",
    "132efbf2-d633-436f-9005-664113699747",
    "b066061f-e6f1-43f8-8b2f-e81b906bf34d",
    "5e99cecc-dd97-42f8-a9bc-b825dd0213af",
    "6a428e9c-58c8-44c6-b2bf-720f00c7a9c2",
    "fc881108-eefd-4767-990a-8eafbbcf1b23",
    "073d40d5-8f64-4143-8e1c-878424e11b4a",
    "81da5548-33ff-47b1-8a60-31795f5b576d",
    "741edbe2-aac5-44de-a701-a9e14954b1fb",
    "12899c90-405c-4176-84ec-9446208653a7",
    "84743b68-73a6-419e-b839-169fd2a3dc6c",
    "e34ccb77-7ce2-4f18-85e7-35d67deb8c67",
    "0e0b0a88-aa9d-4d8e-a1e5-8c268a145b9d",
    "e101470f-abbb-44a9-afd0-d49d26ff38cb",
    "953ab55d-950c-4709-8b66-7c27e31d712b",
    "1aa8879f-e6d0-4aba-b5cd-9d86df7e7c25",
    "11e6852c-4241-4678-826a-e80ff0eb3a59",
    "15075f17-4de2-4241-89b8-e0336d28cbb5",
    "f403bd77-53f5-4348-8cfc-95a81680ae11",
    "735dafde-8054-4c8c-b46f-aa20d6c70351",
    "a3db77d9-0217-49c7-9d1a-65692ede2bd8",
    "1307614b-98e2-46e9-9d84-5eb1a8577e14",
    "0d3c9771-b4ca-4fdb-8abe-8b0201b5e20c",
    "7579d470-1419-4178-86e6-d9790ee103ef",
    "f0569d4d-97ea-43b2-a818-a66806302f2b",
    "1bdd62f7-c635-479e-80ec-4c993568d5f8",
    "e2082da8-1c15-412f-a7e5-f23c1d18edae",
    "8cb96ccf-d509-4bce-9b6c-33490fe0523c",
    "131881da-fdd9-4140-a623-b6b5f133670f",
    "239c19b3-664c-403e-97ab-8c4f0b5f2d99",
    "404f055b-39f4-4f2d-9931-fb75192d89af",
    "f325b535-e182-4ecd-8571-33625fdebc2a",
    "64bcae79-550d-4f09-ae01-217638d4cf48",
    "ad4ee3d9-5595-4139-8514-e48e5440a819",
    "16e74883-5d6a-4390-aaf3-470f3577812c",
    "d4084379-a46e-4a3b-99e5-d04f62509f45",
    "e4af2322-3e85-426e-8718-368af50eb2e3",
    "76e2fdc8-1069-4b99-8f35-f2b30263d19a",
    "bb35f79d-96eb-4e6e-8ae2-5b975d78395f",
    "fddca549-f5c1-4afb-94c0-aa1c5437c47d",
    "033da1df-bb0e-491d-a5f3-d8aedbd6981d",
    "b685fa7f-8a83-412e-b9ef-563e45c5237c",
    "0eefb49a-a440-4b2d-abd8-f2dbef4fc35a",
    "6eaf5e2c-1a9a-4b35-bedf-a39b1967a307",
    "58489d81-9053-4b27-8c92-8ce68bf889d0",
    "ebf562ea-c653-46b5-9a2e-6013509a5ddc",
    "a568fc2d-7ac5-40e0-bf21-7a30e5992016",
    "849856f1-c039-46c4-a226-435d984c277a",
    "469003bf-8cbf-4254-b9cc-b5644fddb474",
    "6a517e46-b1d0-4914-84c5-68f21d4a3e4f",
    "0b75e16d-743d-46a6-b8a5-b99a34cda876",
    "dae5bb0b-7e0c-44dc-97d8-5f066ee04319",
    "d4515551-fe96-4c9a-85a8-8438ba5678b3",
    "44c279fd-669e-4c4e-8d0f-600e8b91b66f",
    "c4de4626-456b-4508-b675-fd4f2893f86d",
    "ad08c6c9-98bb-43ac-a931-ec0b2a5f58c0",
    "2c6251d9-8a1e-46c3-97e9-acd5b41406ab",
    "e72bb0bf-f9b7-44cc-9744-70d84da67204",
    "72b94b4d-5793-499b-be4b-fd91f05f5923",
    "f65d2d30-affc-4b4b-9c03-048117e9d9ce",
    "a2dd8438-cb10-4085-b024-cefc97f02653",
    "de3cb4f2-c333-4b93-9872-d668aaea1267",
    "fe03bf7c-75a8-4822-afd4-5ba428749608",
    "45b71fef-bf6b-4f41-9b88-d4b07d25256a",
    "476aa4cb-1349-4300-afa4-f2c1932102de",
    "6431cdef-2add-4adb-9880-cc5357a2ab52",
    "2aa938b4-4bbe-427e-ad5b-2c1eba208042",
    "745595d0-d223-4f4a-a29d-3ea0d1c711b0",
    "8bb79abe-2c19-4610-834f-00c21fefbcd5",
    "9356826f-d2e8-481b-8244-7da086f1679e",
    "a0123927-0a7f-4f2b-a69d-a8cb156d18dc",
    "8762fa07-767a-4190-bef1-327be3e5b74e",
    "8c031ec3-513c-4cb6-9842-fbf24c058eb0",
    "ceea4c9d-fa16-4161-9db2-ffb80f90d071",
    "2be6d097-9fcf-45a4-b1d6-ebb7cb203ac9",
    "a3fc3656-2ebf-42e9-8e07-aaf1598cbe48",
    "2460d9f5-58b8-49f9-bdf9-0ffd473bb586",
    "e8fdbb2a-7fe2-4886-9ebf-0530174796ca",
    "bd0fe206-2566-42b5-8552-aeff57b52e40",
    "3f72ed94-0fee-449a-b28a-4aad777e176d",
    "956926b0-8d67-4f9b-be00-4ad6b23f9de2",
    "b2fea9ff-1055-469b-8d8b-eaf254bbb012",
    "e9864e20-15e2-4cf1-84b7-1b8387a55d7e",
    "e70920f4-b197-4356-b0a7-c815cf79c720",
    "b3cb481a-cc69-45ed-8aea-6ca1bd5980d2",
    "8249fcbb-6fba-4f1e-b066-e8d37878ac69",
    "2fbeee7b-6f7e-46a4-bde5-b5f8754e6c72",
    "62b8adb9-3bb9-45a0-93c8-1b24dcc00d45",
    "dda5c936-6233-4179-8508-7164929cefa2",
    "e6792cc6-47a6-4865-bab2-fc81918c5782",
    "ca6c0faa-ef86-4649-9667-e308d025b757",
    "b2f1e2ac-4526-4592-8fff-56455784def7",
    "31d0c207-785a-48fd-aac5-ddae4ac0dbd2",
    "47ade09a-a13f-4df0-b344-62532545d90e",
    "b05803cd-bf5b-4f90-9a03-2fbefed2ca93",
    "c185c5e0-fa77-4793-bbf2-8872fdee77bf",
    "6e8b2748-5b42-4a09-99ff-1245429b897f",
    "70eb917e-def6-419a-b415-c85afcbb1d32",
    "bf53e343-a5b1-4629-89d7-33b95f2855f2",
    "20a1ca8b-54fc-4b3c-be53-cb0963f35843",
    "3f079cf9-3543-4a98-bffb-61e9abd5a4c1",
    "eeb49a99-0834-4ba4-ae3d-e23014fd5d14",
    "aaa8dd09-2d45-4105-bbd5-91141bcb8a30",
    "85333659-1416-40e6-8b30-08f10972974e",
    "40d77da0-c27b-4e53-8982-b9c74536cd83",
    "8af95020-01fb-4a15-a38d-1be5ed26b2a4",
    "ed1935d5-e386-43f7-b99a-847bfd13a552",
    "8d069753-befd-4b63-ae4c-767ddf6ae93b",
    "893c51c9-bf14-4f01-b240-a26b24f7ccad",
    "d55726eb-0c3b-46d0-a8ae-cede5faadd48",
    "7d037c4e-2bff-4b8c-8cd8-e48881e9f2b6",
    "e64e4358-2ca6-4928-b7d4-18512c48f5cc",
    "a0e5a90c-8d6c-4fed-9583-10dcb27aa470",
    "19a85807-3d94-4828-ae31-f865fded283d",
    "7c238477-1fb6-41fb-9922-eba5b8580a72",
    "8b6a2d73-8726-4eb4-aac8-0f3c4af44517",
    "61aa4b99-3a11-45ef-91f5-fd7eea6f3fa2",
    "ff9001ec-7841-476b-b534-00f5af5e0d75",
    "e359c36a-af35-4e3e-b224-729d842f510a",
    "6e846550-a5c0-42ff-9ff3-0991e0537f00",
    "e9b9838a-c5a8-4e9e-957a-4dc009876244",
    "6d07bc4d-c68d-4fdb-819c-b90cf1e050ac",
    "e2d2e79e-9c1c-4d45-9276-d0e165edd792",
    "80fb6ce2-8bb8-443f-9e4f-f97444c7d6ea",
    "0f567d15-bfee-4a0a-a96c-1fbea3da87e0",
    "c2b9c470-2ff9-400c-ae82-f7a4f8c2d983",
    "7f8bc73b-abc3-4b9f-906a-ea56fa52ea6d",
    "d1d88a2b-0846-4cf3-bdf8-56fa7c8f4418",
    "01a2e335-8af1-4cfd-b368-2adf446f3352",
    "7b7a0f47-f91e-4545-a2b0-50791eec4fce",
    "4853c3df-1f3b-401a-acfc-b2bad372af58",
    "8a595850-9ab3-45c6-800e-d1c5b9a1f65c",
    "65600419-3ec6-44ab-8255-82bc4ceef86f",
    "aa2b4c07-2a70-4e87-947d-6ab2c7b85ef6",
    "01f756b7-1463-4c4b-93c5-9507d26a41a1",
    "3025c1f3-407f-4bde-b6ed-668cabcab30e",
    "caa32229-d46d-43be-ba10-02349e9841f2",
    "a0a27099-820c-42b1-9a00-a7c7f628eee6",
    "983b6e63-6d74-4357-bc56-20b5a3375892",
    "0df1236c-0797-43cc-9993-9ceea4e5c7a7",
    "10309d84-eda8-4560-ac96-099506bf7495",
    "0bdcc415-b90e-4c66-a40b-1e8e5a7dffc9",
    "4a2a0baf-1966-4b63-b150-8c7105083bee",
    "e61c3f9a-9d08-4f8d-820f-e88451d212fd",
    "ec2c9747-ad9f-44f4-b8c8-3093ff89af7c",
    "854f6064-e255-40cb-9747-7d7558f9f04e",
    "7cf0cbe7-45ad-4822-aeb7-512561f20945",
    "a5d5572b-1823-494c-b602-1f65ee8297f3",
    "7ed2ce6c-3d50-443e-b362-40acbfce8a04",
    "02ad77cd-910d-4d4e-839f-106f539ef7b8",
    "21b928e0-1dfe-4f61-9046-a11c2446b478",
    "671036da-49e9-4083-b6a6-60d48d579195",
    "32a0aa66-06f5-474b-a921-74b0be2dce14",
    "a93f2198-5dae-4346-9131-053d346820df",
    "8bd20afb-fb29-4586-97bb-6cbf800d0130",
    "97b99e84-bbba-471f-8141-b75e723917b3",
    "f58f1a06-fd0a-4b3d-af17-e061debd2379",
    "311b1515-e0bf-47d8-9dec-f00ab0b242be",
    "b9666c99-c37b-46cd-a2ad-2c5bab004146",
    "bea4db98-40e0-4550-87e6-6de77a685860",
    "ed25b470-a568-487c-80aa-2cf55169109f",
    "106daa24-e159-44af-956f-57d3cc3f54ca",
    "740c0050-1d3f-4396-8aea-d5156589c805",
    "26d6f2e8-df42-42e6-82e4-dcfa7254ae58",
    "bc37d623-5aca-426f-a50b-e3f2ed0fcca5",
    "14469c62-a337-4b8e-95ef-818afe67d249",
    "d63388d9-8bf5-4a66-9978-2c1d5628bfdd",
    "09b436a5-a5b4-4169-9ed7-30c93c35a9d2",
    "1107625f-c3b1-4ddb-82dc-cff85441a9f7",
    "323d4484-b945-4e44-86d9-bcfa3f28279a",
    "aabeba6c-4481-4cac-9c8f-48270b19db92",
    "a80d8645-0780-47a6-9279-984775b12059",
    "45b43bc7-2bac-4272-87bc-942e2d666536",
    "15473c90-5403-4d2b-a716-9a6bf5a0274a",
    "780c261d-7f57-4fd5-ad88-709e507bcbaa",
    "a9f8b5cd-0b68-4913-8d21-09cf62e159a7",
    "add738c6-7a49-4d34-8a5d-c818d98c503d",
    "240d4758-cb58-417b-811f-03705b1a2c82",
    "333b36a1-a1df-4cd4-b429-fc47fbc296d7",
    "d2a6c144-f9ec-4bdd-b521-92b37c2f0eba",
    "0dc5be82-3ff8-4ff1-a840-484a1fbfad51",
    "da38438c-15f2-4741-9b17-9f4650e96a19",
    "5538561b-ec59-4be9-b26a-69075701b5cf",
    "76f8a323-f9c1-4394-902b-75b8c073a922",
    "d8998af1-9df9-45c8-9507-435f07fd2d4e",
    "5dfeefc9-11d9-4f4c-968a-587b84a04dc9",
    "52fb81c5-b915-419d-b7cc-a589c51250ea",
    "58ea6a30-a17d-4d5f-ab40-1163e4ee309a",
    "1002a975-6870-4a16-b75c-d8debd7bac4f",
    "efb8c164-6b04-412c-a8b3-78d0a861c2f1",
    "61ad35b7-34ac-42fc-86eb-b85e18d73830",
    "0c405f1a-8c45-42b4-9652-a87b23f21bcf",
    "f6a74fe6-7455-4ddd-8e6d-3490f81f12e1",
    "83ad34de-da6e-41cd-8360-9d5462e9b4da",
    "0af85a5c-aa51-4d94-9528-b280a6a27090",
    "0142bae7-b56f-422a-9d2b-8259d972f93c",
    "b4afb777-4545-4378-9928-c27ce7a722ad",
    "8f44508f-fdef-48f8-9087-45b0810d9639",
    "45b1f2ed-6950-42ae-9899-327ac281a535",
    "217a4a22-1e2e-44de-86b5-76a2782ca78e",
    "a8081765-0623-4cd1-b3ae-f89da0dcd545",
    "04bb9ff3-daaa-4934-865d-b5d45bbf42c9",
    "fe0cc014-3aeb-44fb-bdbf-2985f5d0b3cc",
    "0a272a78-8c90-4c4b-a91e-b6cc4adaebbd",
    "c577ab70-56db-4bb7-aaf7-b90618af4dcb",
    "945cd7c4-665f-42e6-aef9-7c161c2f65eb",
    "f4cf17c1-d75a-4b8f-ad46-a8bb1ce90ca7",
    "69a3d409-0e90-437c-bb53-eeae5cc5c2a2",
    "a7ddaac0-68e5-43b0-8a24-573ab39f9d02",
    "f983316a-01b9-4afc-87b2-3dbf98b5d67b",
    "f1372d8b-9b49-45a5-9b5f-7b430c92b920",
    "19808dcc-904a-4134-aaeb-a20cb647b768",
    "be82f1e0-e502-4f41-b313-e66b2ecd0461",
    "ea9231a6-81c0-4ac9-8b1c-68fc39172862",
    "e34aa230-ad5a-4350-92e1-ef88a2ea4118",
    "59290cf2-a791-417b-8ab3-df1e30ef5df0",
    "9d90cab6-27d2-4f45-acbe-a6d6c17d53c7",
    "4360c1f3-a35b-4517-af61-fd0da1db40cb",
    "76ce39eb-9995-4953-9881-97f536659d59",
    "69d9a2bf-257e-495d-992f-ab28cc162f8c",
    "f7000d0d-a564-45ab-aa45-77fb5bdc97e9",
    "8a2a2ee4-ad1f-42d7-8fdb-f0e7dca98af2",
    "0e46f8d4-ab4f-4942-896e-e2f02bbec7d1",
    "733554de-494f-4666-a47d-fbc8406cf853",
    "b163418c-ab52-4397-9edf-a14ecc13ec85",
    "14796060-6d72-455d-b65e-c3591c334aa4",
    "7ac74ce5-6c8f-4c49-9d15-c034eed89336",
    "a90135e7-624a-42f4-b460-9c22c92b98aa",
    "506daf08-1551-4b6a-962e-57bb196d66b9",
    "8cef1efb-f650-4f2d-b25c-160e3012e682",
    "4703eb7c-0c1d-4170-9d22-b225958cd1ad",
    "9f55fec9-c840-4f70-8503-579226d8ed24",
    "541c7e1c-67b7-4b56-8f30-11b62bfde93d",
    "0fd3098e-3e0f-4c4c-8dcd-adf7695e0ef5",
    "1fd6fe46-15a2-44a3-be45-9ee6bb07d102",
    "6235c418-ee82-49ad-a151-2f08413809d8",
    "3fc04485-2f9f-4b57-a4e4-e62710e759dc",
    "796885f3-6a27-4252-b7bd-5cf91cc22211",
    "009f742f-5858-41b0-b4d3-efe7b4b72e14",
    "ec6d82fe-2f4b-4e92-8bac-2eccd7781c3c",
    "b9263f79-1fae-4df9-9b24-3414786aed89",
    "daff81ea-cc06-4d23-940b-762e6703f58e",
    "9fcf7317-6012-44b4-8a00-4338c5ed6b99",
    "f6b1ca99-352f-47a9-8c71-76cbca73560a",
    "135f76f8-ccf3-4fb8-9533-19094dcccec7",
    "daad3ddd-6737-419d-babc-c4adfaeccbc6",
    "7b40b93c-92a3-433a-a6b5-084ea18809a3",
    "1be19528-1b55-4b13-9461-7fb5fbadf715",
    "de6e9170-bd10-4de5-bdf7-260dd9093402",
    "60578b69-d290-4e80-aba6-db41117c1792",
    "75ada195-2f4f-4501-be93-d06d2b037317",
    "be069bda-f299-44f8-924e-7fa8ef958bb9",
    "04db3b00-9285-4aeb-8d90-f977727423be",
    "9ef4464a-d7ae-4663-b26e-f3fcdd1cd52b",
    "dca943ea-b201-49d0-8c15-997959880cde",
    "b479e983-7627-472c-a67d-d43c6976942f",
    "f6b96315-62c1-424a-889e-e71345dbbd81",
    "38b74068-3c1c-4369-ad8c-1ad90464243c",
    "3888ae65-f6ce-4d9d-8d50-789ba960482a",
    "5854af54-3568-41e7-975f-e6f7116a9fd3",
    "61261722-bb5b-49c2-9ce8-70b4f1244483",
    "edad51c7-97e5-4409-966f-19d884bc5117",
    "6ac5776d-5f67-4ae2-a58c-b26f7d6ffd30",
    };

    constexpr auto S = ParameterCurve::Stepped;
    constexpr auto L = ParameterCurve::Linear;
    constexpr auto G = ParameterCurve::Geometric;
    constexpr auto P = ParameterCurve::Power;

    struct Row
    {
        juce::String name, group;
        ParameterCurve curve = ParameterCurve::Linear;
        float minimum = 0.0f, maximum = 1.0f, defaultValue = 0.0f;
        ValueTextConverter converter = nullptr;
        float smoothingMs = -1000.0f; // below -100: no override
        float exponent = 1.0f;
        bool hostVisible = true;
        bool defined = false;
    };

    using Table = std::array<Row, Processor::numParameters>;

    void define (Table& t, int index, const juce::String& name, const juce::String& group, ParameterCurve curve,
                 float minimum, float maximum, float defaultValue, ValueTextConverter converter)
    {
        auto& r = t[(size_t) index];
        jassert (! r.defined);
        r.name = name;
        r.group = group;
        r.curve = curve;
        r.minimum = minimum;
        r.maximum = maximum;
        r.defaultValue = defaultValue;
        r.converter = converter;
        r.defined = true;
    }

    juce::String numbered (const char* format, int n)
    {
        return juce::String (format).replace ("%.2d", juce::String (n).paddedLeft ('0', 2));
    }

    Table buildTable()
    {
        Table t;

        const juce::String master = "Master";
        define (t, 0, "Master Volume", master, L, 0, 100, 25, percentText);
        define (t, 1, "Master Pan", master, L, -100, 100, 0, panText);
        define (t, 2, "Limiter", master, S, 0, 1, 1, onOffText);
        define (t, 3, "Master Tune", master, S, -24, 24, -12, integerText);
        t[3].smoothingMs = 25;
        define (t, 4, "Master Fine Tune", master, L, -100, 100, 0, integerText);
        define (t, 5, "Smooth Attack", master, S, 0, 1, 0, onOffText);
        define (t, 6, "Master Tone Boost", master, S, 0, 1, 1, onOffText);
        define (t, 7, "Master Low Cut", master, S, 0, 1, 0, onOffText);
        define (t, 8, "OSC Oversampling", master, S, 0, 1, 0, onOffText);
        define (t, 9, "Poly Mode", master, S, 0, 2, 0, polyModeText);
        define (t, 10, "Max Voices", master, S, 2, 16, 4, integerText);
        define (t, 11, "PitchBend Down", master, S, 0, 24, 2, integerText);
        t[11].smoothingMs = 25;
        define (t, 12, "PitchBend Up", master, S, 0, 24, 2, integerText);
        t[12].smoothingMs = 25;
        define (t, 13, "Glide", master, L, 0, 100, 0, percentText);
        define (t, 14, "Glide Mode", master, S, 0, 1, 0, glideModeText);
        define (t, 15, "FX Power", master, S, 0, 1, 1, onOffText);
        define (t, 16, "Glitch Power", master, S, 0, 1, 0, onOffText);
        define (t, 17, "Arp Power", master, S, 0, 1, 0, onOffText);
        define (t, 18, "ModMtx Power", master, S, 0, 1, 1, onOffText);

        // Oscillators: 19 + 3k + o.
        struct OscRow { const char* suffix; ParameterCurve curve; float minimum, maximum, defaultValue; ValueTextConverter converter; float smoothingMs; };
        const OscRow oscRows[18] = {
            { "Power", S, 0, 1, 0, onOffText, -1000 },
            { "Pos", L, 0, 100, 0, percentText, -1000 },
            { "Octave", S, -3, 3, 0, integerText, 25 },
            { "Semitone", S, -12, 12, 0, integerText, 25 },
            { "Unison", S, 1, 8, 1, integerText, -1000 },
            { "Detune", L, -100, 100, 0, integerText, -1000 },
            { "Spread", L, 0, 100, 0, integerText, -1000 },
            { "SubOsc", L, 0, 100, 0, percentText, -1000 },
            { "SubOsc Shape", S, 0, 2, 0, subOscShapeText, -1000 },
            { "FX", L, 0, 100, 0, percentText, 75 },
            { "FX Type", S, 0, 12, 0, oscFxTypeText, -1000 },
            { "Vibrato", L, 0, 100, 0, percentText, -1000 },
            { "Phase", L, 0, 100, 0, percentText, -1000 },
            { "Phase Mode", S, 0, 2, 1, phaseModeText, -1000 },
            { "Volume", L, 0, 100, 100, percentText, -1000 },
            { "Pan", L, -100, 100, 0, panText, -1000 },
            { "Send F1", S, 0, 1, 1, onOffText, -1000 },
            { "Send F2", S, 0, 1, 0, onOffText, -1000 },
        };
        for (int o = 0; o < 3; ++o)
        {
            const juce::String group = "Oscillator/OSC " + juce::String (o + 1);
            const juce::String prefix = "OSC" + juce::String (o + 1) + " ";
            for (int k = 0; k < 18; ++k)
            {
                const auto& r = oscRows[k];
                const int index = 19 + 3 * k + o;
                const float def = k == 0 ? (o == 0 ? 1.0f : 0.0f) : r.defaultValue;
                define (t, index, prefix + r.suffix, group, r.curve, r.minimum, r.maximum, def, r.converter);
                t[(size_t) index].smoothingMs = r.smoothingMs;
            }
        }

        const juce::String harm = "Harmonic Filter";
        define (t, 73, "HarmFilter Power", harm, S, 0, 1, 1, onOffText);
        define (t, 74, "HarmFilter Shape", harm, L, 0, 100, 50, percentText);
        define (t, 75, "HarmFilter Balance", harm, L, 0, 100, 50, percentText);
        define (t, 76, "HarmFilter Makeup", harm, S, 0, 1, 0, onOffText);

        const juce::String noise = "Oscillator/Noise OSC";
        define (t, 77, "NoiseOSC Power", noise, S, 0, 1, 0, onOffText);
        define (t, 78, "NoiseOSC Pitch", noise, L, -48, 48, 0, decimalText);
        define (t, 79, "NoiseOSC Offset", noise, L, 0, 100, 0, percentText);
        define (t, 80, "NoiseOSC Loop", noise, S, 0, 1, 1, onOffText);
        define (t, 81, "NoiseOSC KeyTrack", noise, S, 0, 1, 0, onOffText);
        define (t, 82, "NoiseOSC Volume", noise, L, 0, 100, 100, percentText);
        define (t, 83, "NoiseOSC Pan", noise, L, -100, 100, 0, panText);
        define (t, 84, "NoiseOSC Send F1", noise, S, 0, 1, 1, onOffText);
        define (t, 85, "NoiseOSC Send F2", noise, S, 0, 1, 0, onOffText);

        const juce::String filter = "Filter";
        define (t, 86, "FLT Power", filter, S, 0, 1, 1, onOffText);
        define (t, 87, "FLT Drive", filter, L, 0, 24, 0, decibelText);
        define (t, 88, "FLT KeyTrack", filter, L, 0, 100, 0, percentText);
        define (t, 89, "FLT VelTrack", filter, L, -100, 100, 0, percentText);
        for (int f = 0; f < 2; ++f)
        {
            const juce::String group = "Filter/Filter " + juce::String (f + 1);
            const juce::String prefix = "FLT" + juce::String (f + 1) + " ";
            const int base = 90 + 6 * f;
            define (t, base + 0, prefix + "Mode", group, S, 0, 16, 0, filterModeText);
            define (t, base + 1, prefix + "Cutoff", group, L, 20, 135.2f, 135.2f, cutoffText);
            define (t, base + 2, prefix + "Resonance", group, L, 0, 100, 0, percentText);
            define (t, base + 3, prefix + "Envelope", group, L, -100, 100, 0, percentText);
            define (t, base + 4, f == 0 ? "FLT1 Env Src" : "FLT2 Src", group, S, 0, 1, 0, envSourceText);
            define (t, base + 5, prefix + "Output", group, L, 0, 100, 50, percentText);
        }
        define (t, 102, "FLT In from OSC", filter, S, 0, 1, 1, onOffText);
        define (t, 103, "FLT In from F1", filter, S, 0, 1, 0, onOffText);
        define (t, 104, "FLT Link", filter, S, 0, 1, 0, onOffText);

        // Envelopes: 105 + 6e + j.
        const char* envPrefixes[3] = { "AmpEnv", "Env1", "Env2" };
        const char* envGroups[3] = { "Envelope/Amp Env", "Envelope/Env 1", "Envelope/Env 2" };
        const char* envSuffixes[6] = { "Attack", "Decay", "Sustain", "Release", "KeyScale", "VelScale" };
        const float envDefaults[6] = { 0, 30, 70, 25, 0, 0 };
        for (int e = 0; e < 3; ++e)
            for (int j = 0; j < 6; ++j)
                define (t, 105 + 6 * e + j, juce::String (envPrefixes[e]) + " " + envSuffixes[j], envGroups[e],
                        L, 0, 100, envDefaults[j], percentText);

        // LFOs: 123 + 2j + n.
        struct FamilyRow { const char* suffix; ParameterCurve curve; float minimum, maximum, defaultValue; ValueTextConverter converter; };
        const FamilyRow lfoRows[10] = {
            { "Speed", S, 3, 29, 12, syncDivisionText },
            { "Speed ms", L, 25, 10000, 1000, timeText },
            { "Sync", S, 0, 1, 1, onOffText },
            { "Shape", S, 0, 8, 1, lfoShapeText },
            { "Trigger", S, 0, 2, 0, triggerModeText },
            { "Phase", L, 0, 360, 0, integerText },
            { "Rnd Phase", S, 0, 1, 0, onOffText },
            { "FadeIn", L, 0, 100, 10, percentText },
            { "Polarity", S, 0, 1, 1, polarityText },
            { "Amount Ctrl", S, 0, 21, 0, modSourceText },
        };
        for (int n = 0; n < 2; ++n)
            for (int j = 0; j < 10; ++j)
            {
                const auto& r = lfoRows[j];
                define (t, 123 + 2 * j + n, "LFO" + juce::String (n + 1) + " " + r.suffix, "Lfo/Lfo " + juce::String (n + 1),
                        r.curve, r.minimum, r.maximum, r.defaultValue, r.converter);
            }

        const juce::String vibrato = "Lfo/Vibrato";
        define (t, 143, "Vibrato Rate", vibrato, L, 0, 100, 33, percentText);
        define (t, 144, "Vibrato FadeIn", vibrato, L, 0, 100, 20, percentText);
        define (t, 145, "Vibrato VelScale", vibrato, L, 0, 100, 75, percentText);
        define (t, 146, "Vibrato Amount Ctrl", vibrato, S, 0, 21, 0, modSourceText);

        // MSEGs: 147 + 2j + m.
        const FamilyRow msegRows[10] = {
            { "Trigger", S, 0, 2, 0, triggerModeText },
            { "Speed", S, 3, 29, 9, syncDivisionText },
            { "Speed ms", L, 25, 10000, 1000, timeText },
            { "Sync", S, 0, 1, 1, onOffText },
            { "Mode", S, 0, 1, 0, msegModeText },
            { "Smooth", L, 0, 100, 0, percentText },
            { "Tension", L, -100, 100, 0, percentText },
            { "Shuffle", L, 0, 100, 0, percentText },
            { "Num Steps", S, 2, 16, 16, integerText },
            { "Step Gate", L, 0, 100, 100, percentText },
        };
        for (int m = 0; m < 2; ++m)
            for (int j = 0; j < 10; ++j)
            {
                const auto& r = msegRows[j];
                define (t, 147 + 2 * j + m, "MSEG" + juce::String (m + 1) + " " + r.suffix, "MSEG/MSEG " + juce::String (m + 1),
                        r.curve, r.minimum, r.maximum, r.defaultValue, r.converter);
            }

        // Effects.
        const char* dist = "Effects/Distortion";
        const char* lofi = "Effects/LoFi";
        const char* chorus = "Effects/Chorus";
        const char* phaser = "Effects/Phaser";
        const char* flanger = "Effects/Flanger";
        const char* delay = "Effects/Delay";
        const char* reverb = "Effects/Reverb";
        const char* eq = "Effects/Equalizer";
        const char* comp = "Effects/Compressor";
        define (t, 167, "Distortion Power", dist, S, 0, 1, 0, onOffText);
        define (t, 168, "LoFi Power", lofi, S, 0, 1, 0, onOffText);
        define (t, 169, "Chorus Power", chorus, S, 0, 1, 0, onOffText);
        define (t, 170, "Phaser Power", phaser, S, 0, 1, 0, onOffText);
        define (t, 171, "Flanger Power", flanger, S, 0, 1, 0, onOffText);
        define (t, 172, "Delay Power", delay, S, 0, 1, 0, onOffText);
        define (t, 173, "Reverb Power", reverb, S, 0, 1, 0, onOffText);
        define (t, 174, "Eq Power", eq, S, 0, 1, 0, onOffText);
        define (t, 175, "Compressor Power", comp, S, 0, 1, 0, onOffText);

        define (t, 176, "Distortion Mix", dist, L, 0, 100, 100, percentText);
        define (t, 177, "Distortion Mode", dist, S, 0, 5, 0, distortionModeText);
        define (t, 178, "Distortion Drive", dist, L, 0, 100, 50, percentText);
        define (t, 179, "Distortion Fuzz", dist, L, 0, 100, 0, percentText);
        define (t, 180, "Distortion Tone", dist, L, 0, 100, 50, percentText);
        define (t, 181, "Distortion Post HP", dist, L, 20, 135, 20, cutoffText);
        define (t, 182, "Distortion Post LP", dist, L, 20, 135, 135, cutoffText);
        define (t, 183, "LoFi Mix", lofi, L, 0, 100, 100, percentText);
        define (t, 184, "LoFi Sample Rate", lofi, L, 0, 100, 30, percentText);
        define (t, 185, "LoFi Bit Depth", lofi, L, 0, 100, 0, percentText);
        define (t, 186, "LoFi Tone", lofi, L, 0, 100, 50, percentText);
        define (t, 187, "Chorus Mix", chorus, L, 0, 100, 50, percentText);
        define (t, 188, "Chorus Sync", chorus, S, 0, 1, 1, onOffText);
        define (t, 189, "Chorus Speed", chorus, S, 6, 29, 21, syncDivisionText);
        define (t, 190, "Chorus Speed ms", chorus, L, 25, 10000, 1000, timeText);
        define (t, 191, "Chorus Depth", chorus, L, 0, 100, 75, percentText);
        define (t, 192, "Chorus Width", chorus, L, 0, 100, 50, percentText);
        define (t, 193, "Phaser Mix", phaser, L, 0, 100, 100, percentText);
        define (t, 194, "Phaser Mode", phaser, S, 0, 3, 0, phaserModeText);
        define (t, 195, "Phaser Sync", phaser, S, 0, 1, 1, onOffText);
        define (t, 196, "Phaser Speed", phaser, S, 6, 29, 21, syncDivisionText);
        define (t, 197, "Phaser Speed ms", phaser, L, 25, 10000, 1000, timeText);
        define (t, 198, "Phaser Depth", phaser, L, 0, 100, 75, percentText);
        define (t, 199, "Phaser Width", phaser, L, 0, 100, 50, percentText);
        define (t, 200, "Phaser Feedback", phaser, L, 0, 100, 0, percentText);
        define (t, 201, "Phaser Center", phaser, L, 0, 100, 0, percentText);
        define (t, 202, "Phaser LFO Phase", phaser, L, 0, 360, 0, integerText);
        define (t, 203, "Flanger Mix", flanger, L, 0, 100, 50, percentText);
        define (t, 204, "Flanger Sync", flanger, S, 0, 1, 1, onOffText);
        define (t, 205, "Flanger Speed", flanger, S, 6, 29, 21, syncDivisionText);
        define (t, 206, "Flanger Speed ms", flanger, L, 25, 10000, 1000, timeText);
        define (t, 207, "Flanger Depth", flanger, L, 0, 100, 80, percentText);
        define (t, 208, "Flanger Width", flanger, L, 0, 100, 20, percentText);
        define (t, 209, "Flanger Feedback", flanger, L, -100, 100, 85, percentText);
        define (t, 210, "Flanger Delay", flanger, L, 1, 25, 7, timeText);
        define (t, 211, "Flanger LFO Phase", flanger, L, 0, 360, 0, integerText);
        define (t, 212, "Delay Mix", delay, L, 0, 100, 20, percentText);
        define (t, 213, "Delay Left", delay, S, 6, 27, 15, syncDivisionText);
        define (t, 214, "Delay Right", delay, S, 6, 27, 17, syncDivisionText);
        define (t, 215, "Delay Feedback", delay, L, 0, 100, 33, percentText);
        define (t, 216, "Delay Width", delay, L, 0, 100, 100, percentText);
        define (t, 217, "Delay LP", delay, L, 0, 100, 80, percentText);
        define (t, 218, "Delay HP", delay, L, 0, 100, 0, percentText);
        define (t, 219, "Reverb Mix", reverb, L, 0, 100, 15, percentText);
        define (t, 220, "Reverb Size", reverb, L, 0, 100, 40, percentText);
        define (t, 221, "Reverb Damp", reverb, L, 0, 100, 80, percentText);
        define (t, 222, "Reverb Bass", reverb, L, 0, 100, 50, percentText);
        define (t, 223, "Reverb Treble", reverb, L, 0, 100, 75, percentText);
        define (t, 224, "Reverb Mode", reverb, S, 0, 1, 1, reverbModeText);
        define (t, 225, "Reverb PreDelay", reverb, P, 0, 1000, 0, timeText);
        t[225].exponent = 2.0f;
        define (t, 226, "Eq Mix", eq, L, 0, 100, 100, percentText);
        define (t, 227, "Eq Bass Freq", eq, L, 0, 100, 100, percentText);
        define (t, 228, "Eq Bass Gain", eq, L, 0, 100, 50, percentText);
        define (t, 229, "Eq Mid Freq", eq, L, 0, 100, 50, percentText);
        define (t, 230, "Eq Mid Gain", eq, L, 0, 100, 50, percentText);
        define (t, 231, "Eq High Freq", eq, L, 0, 100, 0, percentText);
        define (t, 232, "Eq High Gain", eq, L, 0, 100, 50, percentText);
        define (t, 233, "Comp Mix", comp, L, 0, 100, 50, percentText);
        define (t, 234, "Comp Threshold", comp, L, 0, -30, 0, decibelText);
        define (t, 235, "Comp Ratio", comp, L, 1, 10, 5, decimalText);
        define (t, 236, "Comp Attack", comp, G, 0.5f, 250, 12, timeText);
        define (t, 237, "Comp Release", comp, G, 1, 500, 75, timeText);
        define (t, 238, "Comp Output", comp, L, -16, 16, 0, decibelText);

        // Glitch.
        const juce::String glitch = "Glitch";
        define (t, 239, "Glitch Speed", glitch, S, 6, 27, 12, syncDivisionText);
        define (t, 240, "Glitch Num Steps", glitch, S, 1, 16, 16, integerText);
        define (t, 241, "Glitch Sync", glitch, S, 0, 1, 0, glitchSyncText);
        define (t, 242, "Glitch Pre/Post FX", glitch, S, 0, 1, 0, glitchPositionText);
        define (t, 243, "Glitch Mix", glitch, L, 0, 100, 80, percentText);
        define (t, 244, "Glitch RP On", glitch, S, 0, 1, 1, onOffText);
        define (t, 245, "Glitch LP On", glitch, S, 0, 1, 1, onOffText);
        define (t, 246, "Glitch HP On", glitch, S, 0, 1, 1, onOffText);
        define (t, 247, "Glitch SR On", glitch, S, 0, 1, 1, onOffText);
        define (t, 248, "Glitch BT On", glitch, S, 0, 1, 1, onOffText);
        define (t, 249, "Glitch GT On", glitch, S, 0, 1, 1, onOffText);
        struct StepRow { const char* format; ParameterCurve curve; float minimum, maximum, defaultValue; ValueTextConverter converter; };
        const StepRow glitchRows[6] = {
            { "Glitch RPT %.2d", S, 0, 5, 0, integerText },
            { "Glitch LP %.2d", L, 0, 136, 136, cutoffText },
            { "Glitch HP %.2d", L, 40, 135, 40, cutoffText },
            { "Glitch SR %.2d", L, 0, 100, 0, percentText },
            { "Glitch BT %.2d", L, 0, 100, 0, percentText },
            { "Glitch GT %.2d", L, 0, 100, 100, percentText },
        };
        for (int a = 0; a < 6; ++a)
            for (int s = 0; s < 16; ++s)
            {
                const auto& r = glitchRows[a];
                define (t, 250 + 16 * a + s, numbered (r.format, s + 1), glitch, r.curve, r.minimum, r.maximum, r.defaultValue, r.converter);
            }

        // Arpeggiator.
        const juce::String arp = "Arp";
        define (t, 346, "Arp Speed", arp, S, 6, 27, 9, syncDivisionText);
        define (t, 347, "Arp Num Steps", arp, S, 1, 16, 16, integerText);
        define (t, 348, "Arp Mode", arp, S, 0, 6, 0, arpModeText);
        define (t, 349, "Arp Num Octaves", arp, S, 0, 3, 0, arpOctavesText);
        define (t, 350, "Arp Shuffle", arp, L, 0, 100, 0, percentText);
        define (t, 351, "Arp Gate", arp, L, 0, 100, 100, percentText);
        for (int s = 0; s < 16; ++s)
        {
            define (t, 352 + s, numbered ("Arp Note %.2d", s + 1), arp, S, -24, 24, 0, integerText);
            define (t, 368 + s, numbered ("Arp Velocity %.2d", s + 1), arp, L, 0, 100, 100, percentText);
            define (t, 384 + s, numbered ("Arp Gate %.2d", s + 1), arp, L, 0, 100, 100, percentText);
            define (t, 400 + s, numbered ("Arp Tie %.2d", s + 1) + "-" + juce::String ((s + 1) % 16 + 1).paddedLeft ('0', 2),
                    arp, S, 0, 1, 0, onOffText);
            for (int a = 0; a < 4; ++a)
                t[(size_t) (352 + 16 * a + s)].smoothingMs = 0.0f;
        }

        // Modulation matrix: 416 + 27a + j.
        const juce::String matrix = "Matrix";
        for (int j = 0; j < 27; ++j)
        {
            define (t, 416 + j, numbered ("ModMtx%.2d Power", j + 1), matrix, S, 0, 1, 1, onOffText);
            define (t, 443 + j, numbered ("ModMtx%.2d Depth", j + 1), matrix, L, -100, 100, 0, percentText);
            t[(size_t) (443 + j)].smoothingMs = 7.0f;
            define (t, 470 + j, numbered ("ModMtx%.2d Source", j + 1), matrix, S, 0, 21, 0, modSourceText);
            define (t, 497 + j, numbered ("ModMtx%.2d Control", j + 1), matrix, S, 0, 21, 0, modSourceText);
        }

        // Modulation targets only: no widget, not seen by the host.
        define (t, 524, "OSC1 Pitch", "Oscillator/OSC 1", L, 0, 100, 0, percentText);
        define (t, 525, "OSC2 Pitch", "Oscillator/OSC 2", L, 0, 100, 0, percentText);
        define (t, 526, "OSC3 Pitch", "Oscillator/OSC 3", L, 0, 100, 0, percentText);
        define (t, 527, "All OSC Pitch", "Oscillator", L, 0, 100, 0, percentText);
        define (t, 528, "All FLT Cutoff", "Filter", L, 0, 100, 0, percentText);
        for (int i = 524; i <= 528; ++i)
            t[(size_t) i].hostVisible = false;

        return t;
    }

    void appendRange (std::vector<int>& order, int first, int last)
    {
        for (int i = first; i <= last; ++i)
            order.push_back (i);
    }

    // The order in which parameters are registered, which fixes the host indices.
    std::vector<int> registrationOrder()
    {
        std::vector<int> order;
        order.reserve (Processor::numParameters);

        appendRange (order, 0, 5);
        appendRange (order, 9, 18);
        order.insert (order.end(), { 6, 7, 8 });

        for (int o = 0; o < 3; ++o)
            for (int k = 0; k < 18; ++k)
                order.push_back (19 + o + 3 * k);

        appendRange (order, 73, 76);
        appendRange (order, 78, 86);
        order.insert (order.end(), { 104, 87, 88, 89, 103, 102 });
        appendRange (order, 90, 101);
        appendRange (order, 105, 122);

        order.insert (order.end(), { 127, 123, 125, 129, 131, 133, 135, 137, 139, 141 });
        order.insert (order.end(), { 128, 124, 126, 130, 132, 134, 136, 138, 140, 142 });
        appendRange (order, 143, 146);

        order.insert (order.end(), { 147, 153, 149, 151, 155, 157, 159, 161, 163, 165 });
        order.insert (order.end(), { 148, 154, 150, 152, 156, 158, 160, 162, 164, 166 });

        appendRange (order, 167, 175);
        order.insert (order.end(), { 177, 178, 179, 180, 176 });
        appendRange (order, 181, 219);
        order.push_back (224);
        appendRange (order, 220, 223);
        appendRange (order, 225, 249);

        for (int s = 0; s < 16; ++s)
            for (int a = 0; a < 6; ++a)
                order.push_back (250 + s + 16 * a);

        appendRange (order, 346, 351);
        for (int s = 0; s < 16; ++s)
            for (int a = 0; a < 4; ++a)
                order.push_back (352 + s + 16 * a);

        for (int j = 0; j < 27; ++j)
            for (int a = 0; a < 4; ++a)
                order.push_back (416 + j + 27 * a);

        appendRange (order, 524, 528);
        order.push_back (77);
        return order;
    }
}

void Processor::createParameters()
{
    const auto table = buildTable();

    for (int index : registrationOrder())
    {
        const auto& r = table[(size_t) index];
        jassert (r.defined);
        auto parameter = std::make_unique<BaseParameter> (index, parseUuid (kParameterUuids[index]), r.name, r.curve,
                                                          r.minimum, r.maximum, r.defaultValue, r.converter, r.group);
        auto* p = parameter.get();
        addParameter (std::move (parameter), r.hostVisible);
        if (r.smoothingMs > -100.0f)
            p->setSmoothingMs (r.smoothingMs);
        if (r.exponent != 1.0f)
            p->setExponent (r.exponent);
    }

    createDataBlocks();
}

} // namespace zarvo
